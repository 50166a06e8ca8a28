#pragma once
// Records one attempt on a headless game: from the rebuilt level to the first frame that wins or
// loses it (or to Finish), every pointer, ad, pause and clock event the session hands the game,
// with a state hash every second of game time.
#include "automation/bot/Session.h"
#include "automation/replay/ReplayFile.h"

namespace vexa::replay {

class Recorder : public bot::SessionListener {
 public:
  // Records from now on: `session` is at the start of the attempt `header` describes (as
  // SessionFor makes it).
  Recorder(bot::Session& session, Header header);
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Stops listening; an attempt still running ends where it stands.
  Replay Finish();

  void OnPointer(Pointer kind, vx::Vec2 pixel) override;
  void OnFrame() override;
  void OnAd(bool watchedToEnd) override;
  void OnPause(bool paused) override;
  void OnClockJump(double seconds) override;
  void OnKey(vx::Key key) override;
  void OnUtc(vx::DateTime utc) override;
  void OnResize(vx::Vec2 screen) override;
  void OnRemoteConfig(const std::map<std::string, std::string>& values) override;

 private:
  bot::Session& s_;
  Replay replay_;
  std::int64_t frame_ = 0;
  double start_ = 0.0;
  double nextHash_ = 1.0;
  bool ended_ = false;
  bool attached_ = true;
};

}  // namespace vexa::replay
