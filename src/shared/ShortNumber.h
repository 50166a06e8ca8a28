#pragma once
// Numbers as the screens and labels print them: in full up to 9,999, then shortened with one
// decimal at most (12.5K, 500M, 2.1B), so a label keeps its width at any level.
#include <string>

namespace vexa {

std::string ShortNumber(long long n);

}  // namespace vexa
