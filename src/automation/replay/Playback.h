#pragma once
// Plays a replay frame by frame on a fresh headless game: the checker runs it to the end, the
// window's viewer and the picture strip step it at their own pace.
#include <cstdint>
#include <memory>

#include "automation/bot/Session.h"
#include "automation/replay/ReplayFile.h"

namespace vexa::replay {

class Playback {
 public:
  // `base` gives what the header does not hold (a data folder, sound); see SessionFor.
  explicit Playback(Replay replay, GameOptions base = {});

  bot::Session& session() { return *session_; }
  const Replay& replay() const { return replay_; }
  // Frames played so far, counted as the file counts them.
  std::int64_t frame() const { return frame_; }
  bool done() const { return frame_ >= replay_.end.frame; }
  // Hands the game the events due before the next frame and runs it; nothing once done.
  void Step();
  // The hash the file recorded after the frame just played, or null when it holds none there.
  const Hash* RecordedHash() const;

 private:
  Replay replay_;
  std::unique_ptr<bot::Session> session_;
  std::int64_t frame_ = 0;
  std::size_t nextEvent_ = 0, nextHash_ = 0;
};

}  // namespace vexa::replay
