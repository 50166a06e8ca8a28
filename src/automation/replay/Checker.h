#pragma once
// Plays a replay on a fresh headless game and compares it with what the file recorded.
#include <optional>
#include <string>

#include "automation/replay/ReplayFile.h"

namespace vexa::replay {

struct CheckResult {
  bool same = false;
  // Where it first differed: the frame of the first hash (or the end) that does not match.
  std::int64_t divergedAt = -1;
  std::string expected, got;  // the hashes there
  std::string what = "hash";  // what they are a hash of: the state, or the reminders at the end
  End end;                    // the end this build reached
};

CheckResult Check(const Replay& replay);

}  // namespace vexa::replay
