#pragma once
// Real time into whole frames of 1/60 s, the frames headless runs and replays play, for a window or
// a page driven by the display. A refresh that comes a little early or late still runs one frame,
// so a 60 Hz display shows one frame each refresh instead of now none, now two, as its timing
// wobbles; over time the frames keep to the real clock within a quarter of a frame.
#include <algorithm>

namespace vx {

class WholeFrames {
 public:
  static constexpr double kFrame = 1.0 / 60.0;
  // A stall (a debugger, a hidden tab) runs this much at most, so coming back does not rush.
  static constexpr double kMostOwed = 0.1;

  // The frames due after `elapsed` seconds of real time since the last call.
  int Due(double elapsed) {
    owed_ = std::min(owed_ + std::clamp(elapsed, 0.0, kMostOwed), kMostOwed);
    int frames = 0;
    for (; owed_ >= kFrame - kSlack; owed_ -= kFrame) ++frames;
    return frames;
  }
  // Time owed but not yet run: a quarter of a frame ahead of the clock at most (negative).
  double owed() const { return owed_; }

 private:
  static constexpr double kSlack = kFrame / 4.0;
  double owed_ = 0.0;
};

}  // namespace vx
