#include "automation/replay/Checker.h"

#include "automation/replay/Attempt.h"
#include "game/GameManager.h"
#include "platform/services/Services.h"

namespace vexa::replay {

namespace {

void Apply(bot::Session& s, const Event& e) {
  switch (e.kind) {
    // What the input saw, as it saw it: the session's own bookkeeping follows.
    case Event::Kind::Press: s.Press({e.x, e.y}); break;
    case Event::Kind::Move: s.Move({e.x, e.y}); break;
    case Event::Kind::Release:
      s.Move({e.x, e.y});
      s.Release();
      break;
    case Event::Kind::AdFinish:
    case Event::Kind::AdClose:
      if (auto* net = s.app().services().ads.get(); net && net->showing())
        e.kind == Event::Kind::AdFinish ? net->Finish() : net->Close();
      break;
    case Event::Kind::Pause:
    case Event::Kind::Resume: s.Pause(e.kind == Event::Kind::Pause); break;
    case Event::Kind::Clock: s.AdvanceClock(e.seconds); break;
    case Event::Kind::Escape: s.Key(vx::Key::Escape); break;
    case Event::Kind::Space: s.Key(vx::Key::Space); break;
  }
}

}  // namespace

CheckResult Check(const Replay& r) {
  std::unique_ptr<bot::Session> s = SessionFor(r.header);
  CheckResult out;
  std::size_t nextEvent = 0, nextHash = 0;
  for (std::int64_t frame = 0; frame < r.end.frame; ++frame) {
    while (nextEvent < r.events.size() && r.events[nextEvent].frame == frame) Apply(*s, r.events[nextEvent++]);
    s->Frame();
    if (nextHash < r.hashes.size() && r.hashes[nextHash].frame == frame + 1) {
      const std::string got = StateHash(*s);
      if (got != r.hashes[nextHash].value) {
        out.divergedAt = frame + 1;
        out.expected = r.hashes[nextHash].value;
        out.got = got;
        out.end = EndOf(*s, frame + 1);
        return out;
      }
      ++nextHash;
    }
  }
  out.end = EndOf(*s, r.end.frame);
  out.same = out.end == r.end;
  if (!out.same) {
    out.divergedAt = r.end.frame;
    out.expected = r.end.hash;
    out.got = out.end.hash;
  }
  return out;
}

}  // namespace vexa::replay
