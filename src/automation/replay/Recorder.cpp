/*
 * Collects a replay as the session's listener. frame_ counts finished frames: input callbacks
 * stamp their events with it, and OnFrame raises it, so an event belongs to the frame about to
 * run. Once ended_ is set the callbacks add nothing, and Finish returns a copy of what was
 * gathered.
 */
#include "automation/replay/Recorder.h"

#include "automation/replay/Attempt.h"
#include "game/GameManager.h"

namespace vexa::replay {

Recorder::Recorder(bot::Session& session, Header header) : s_(session) {
  replay_.header = std::move(header);
  start_ = s_.scene().time().time;
  s_.SetListener(this);
}

Recorder::~Recorder() {
  // Only while still attached: after Finish the session may have another listener, which must
  // stay.
  if (attached_) s_.SetListener(nullptr);
}

Replay Recorder::Finish() {
  if (attached_) s_.SetListener(nullptr);
  attached_ = false;
  // A win or loss has already stored its end in OnFrame; this is for an attempt still running.
  if (!ended_) replay_.end = EndOf(s_, frame_);
  ended_ = true;
  // The zone over every instant the attempt reached, clock jumps included.
  replay_.header.zone = ZoneAround(s_, vx::DateTime{vx::Duration{replay_.header.utcMs}});
  return replay_;
}

void Recorder::OnPointer(Pointer kind, vx::Vec2 pixel) {
  if (ended_) return;
  // Indexed by Pointer, so the order here must follow that enum.
  static constexpr Event::Kind kKinds[] = {Event::Kind::Press, Event::Kind::Move, Event::Kind::Release};
  replay_.events.push_back({frame_, kKinds[static_cast<int>(kind)], pixel.x, pixel.y, s_.pointerDown()});
}

void Recorder::OnAd(bool watchedToEnd) {
  if (!ended_) replay_.events.push_back({frame_, watchedToEnd ? Event::Kind::AdFinish : Event::Kind::AdClose});
}

void Recorder::OnPause(bool paused) {
  if (!ended_) replay_.events.push_back({frame_, paused ? Event::Kind::Pause : Event::Kind::Resume});
}

void Recorder::OnClockJump(double seconds) {
  if (ended_) return;
  Event e{frame_, Event::Kind::Clock};
  e.seconds = seconds;
  replay_.events.push_back(e);
}

void Recorder::OnKey(vx::Key key) {
  // The file has events for two keys; whatever is not Escape is stored as Space.
  if (!ended_) replay_.events.push_back({frame_, key == vx::Key::Escape ? Event::Kind::Escape : Event::Kind::Space});
}

void Recorder::OnUtc(vx::DateTime utc) {
  if (ended_) return;
  Event e{frame_, Event::Kind::Utc};
  e.utcMs = utc.time_since_epoch().count();
  replay_.events.push_back(e);
}

void Recorder::OnResize(vx::Vec2 screen) {
  if (!ended_) replay_.events.push_back({frame_, Event::Kind::Resize, screen.x, screen.y});
}

void Recorder::OnRemoteConfig(const std::map<std::string, std::string>& values) {
  if (ended_) return;
  Event e{frame_, Event::Kind::Tuning};
  e.values = values;
  replay_.events.push_back(std::move(e));
}

void Recorder::OnFrame() {
  if (ended_) return;
  ++frame_;
  const GameStatus status = s_.game().status;
  if (status == GameStatus::Win || status == GameStatus::Lose) {
    replay_.end = EndOf(s_, frame_);
    ended_ = true;
    return;
  }
  // The small allowance keeps a sum of frame times that lands just under a whole second from
  // delaying the hash by a frame. At most one hash is taken per frame: if time steps from 0.9 to
  // 3.5, this frame and the next two each take one.
  if (s_.scene().time().time - start_ + 1e-9 >= nextHash_) {
    replay_.hashes.push_back({frame_, StateHash(s_)});
    nextHash_ += 1.0;
  }
}

}  // namespace vexa::replay
