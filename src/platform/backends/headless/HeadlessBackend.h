#pragma once
// No window: virtual clocks, a fixed frame length and a pointer driven by code, so that a run
// repeats exactly from its seed.
#include "platform/core/Backend.h"

namespace vx {

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(Vec2 screen = {1080.f, 1920.f}, double frameSeconds = 1.0 / 60.0)
      : clock_(std::make_shared<VirtualClock>()), screen_(screen), frameSeconds_(frameSeconds) {}

  std::shared_ptr<Clock> clock() override { return clock_; }
  std::shared_ptr<VirtualClock> virtualClock() { return clock_; }
  Vec2 screenSize() const override { return screen_; }
  bool PollEvents(Scene& scene) override;
  // The scene advances the virtual clock itself.
  double NextFrameSeconds() override { return frameSeconds_; }

  // The pointer the next frames see, in pixels with the origin at the bottom-left.
  void SetPointer(Vec2 pixel, bool down) {
    pointer_ = pixel;
    down_ = down;
  }

 private:
  std::shared_ptr<VirtualClock> clock_;
  Vec2 screen_;
  double frameSeconds_;
  Vec2 pointer_{0.f};
  bool down_ = false;
};

}  // namespace vx
