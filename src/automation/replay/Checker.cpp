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
  out.same = out.end == r.end;
  if (!out.same) {
    out.divergedAt = r.end.frame;
    out.expected = r.end.hash;
    out.got = out.end.hash;
  }
  return out;
}

}  // namespace vexa::replay
