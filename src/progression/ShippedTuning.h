#pragma once
// The built-in tuning written as a remote configuration (remote key -> text): what the web site
// ships as tuning.json, so that a host edits real values rather than guessing the keys.
#include <map>
#include <string>

namespace vexa {

// Every tunable value at its default; each text reads back as exactly that value.
std::map<std::string, std::string> ShippedTuning();

}  // namespace vexa
