/*
 * Feeds recorded events back at the frame counts the Recorder stamped on them: an event marked 0
 * is applied before the first frame runs, while a hash marked 50 describes the state after the
 * fiftieth.
 */
#include "automation/replay/Playback.h"

#include "automation/replay/Attempt.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/Services.h"

namespace vexa::replay {

namespace {

void Apply(bot::Session& s, const Event& e) {
  switch (e.kind) {
    // What the input saw, as it saw it: the session's own bookkeeping follows.
    case Event::Kind::Press: s.Press({e.x, e.y}); break;
    case Event::Kind::Move: s.Move({e.x, e.y}); break;
    case Event::Kind::Release:
      // Release takes no position, so the pointer is brought there first.
      s.Move({e.x, e.y});
      s.Release();
      break;
    case Event::Kind::AdFinish:
    case Event::Kind::AdClose:
      // Without a network or a showing ad, the event does nothing.
      if (auto* net = s.app().services().ads.get(); net && net->showing())
        e.kind == Event::Kind::AdFinish ? net->Finish() : net->Close();
      break;
    case Event::Kind::Pause:
    case Event::Kind::Resume: s.Pause(e.kind == Event::Kind::Pause); break;
    case Event::Kind::Clock: s.AdvanceClock(e.seconds); break;
    case Event::Kind::Utc: s.SetUtc(vx::DateTime{vx::Duration{e.utcMs}}); break;
    case Event::Kind::Resize: s.Resize({e.x, e.y}); break;
    case Event::Kind::Escape: s.Key(vx::Key::Escape); break;
    case Event::Kind::Space: s.Key(vx::Key::Space); break;
    // Handed to the analytics service now, the game hears it in this frame as it did then.
    case Event::Kind::Tuning: s.RemoteConfig(e.values); break;
  }
}

}  // namespace

Playback::Playback(Replay replay, GameOptions base)
    : replay_(std::move(replay)), session_(SessionFor(replay_.header, std::move(base))) {}

void Playback::Step() {
  if (done()) return;
  // The frame must match exactly, so events have to be in frame order: one marked earlier than its
  // predecessor would never match and would hold back those behind it.
  const auto& events = replay_.events;
  while (nextEvent_ < events.size() && events[nextEvent_].frame == frame_) Apply(*session_, events[nextEvent_++]);
  session_->Frame();
  ++frame_;
  while (nextHash_ < replay_.hashes.size() && replay_.hashes[nextHash_].frame < frame_) ++nextHash_;
}

const Hash* Playback::RecordedHash() const {
  // Points into replay_, so it is good for as long as this Playback lives.
  if (nextHash_ < replay_.hashes.size() && replay_.hashes[nextHash_].frame == frame_) return &replay_.hashes[nextHash_];
  return nullptr;
}

}  // namespace vexa::replay
