/*
 * Steps a Playback through the replay, hashing the state wherever the file holds a hash, and stops
 * at the first mismatch: the games parted somewhere after the last hash that matched.
 */
#include "automation/replay/Checker.h"

#include "automation/replay/Attempt.h"
#include "automation/replay/Playback.h"

namespace vexa::replay {

CheckResult Check(const Replay& r) {
  Playback play(r);
  CheckResult out;
  while (!play.done()) {
    play.Step();
    const Hash* h = play.RecordedHash();
    if (!h) continue;
    const std::string got = StateHash(play.session());
    if (got != h->value) {
      out.divergedAt = play.frame();
      out.expected = h->value;
      out.got = got;
      out.end = EndOf(play.session(), play.frame());
      return out;
    }
  }
  out.end = EndOf(play.session(), r.end.frame);
  // Files from before the reminders were recorded say nothing of them.
  if (r.end.reminders.empty()) out.end.reminders.clear();
  out.same = out.end == r.end;
  if (!out.same) {
    out.divergedAt = r.end.frame;
    // Reminders are named only when the state hashes agree; if both differ, the state hash is
    // reported.
    const bool reminders = out.end.hash == r.end.hash && out.end.reminders != r.end.reminders;
    out.what = reminders ? "reminders" : "hash";
    out.expected = reminders ? r.end.reminders : r.end.hash;
    out.got = reminders ? out.end.reminders : out.end.hash;
  }
  return out;
}

}  // namespace vexa::replay
