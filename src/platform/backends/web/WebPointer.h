#pragma once
// Touch and mouse on the canvas as the one primary pointer: the first finger down is the pointer
// until it lifts; other fingers are ignored. Page gestures (scroll, zoom, long-press menu) are
// cancelled on the canvas.
#include "platform/backends/web/WebCanvas.h"
#include <optional>

#include "platform/core/Input.h"

namespace vx {

class WebPointer {
 public:
  WebPointer(const char* selector, const WebCanvas& canvas);
  struct Sample {
    Vec2 position;
    bool down = false;
  };
  // The pointer for the next frame, when it changed since the last one was taken (so automation
  // driving the game between frames is not undone). A press and release between two frames still
  // shows as one frame down.
  std::optional<Sample> Take();

  // From the event callbacks.
  void Down(long id, Vec2 pixel);
  void Move(long id, Vec2 pixel);
  void Up(long id);
  const WebCanvas& canvas() const { return canvas_; }

 private:
  static constexpr long kMouse = -1;
  static constexpr long kNone = -2;
  const WebCanvas& canvas_;
  long owner_ = kNone;
  Vec2 position_{0.f};
  bool down_ = false;
  bool pressedSinceFrame_ = false;
  bool changed_ = false;
};

}  // namespace vx
