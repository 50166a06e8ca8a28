#pragma once
#include "platform/core/Math.h"

namespace vx {

// The primary pointer (first touch, or the mouse) in pixels, origin at the bottom-left.
// Backends call SetPointer before each frame; the frame loop derives the edges.
class Input {
 public:
  void SetPointer(Vec2 position, bool down) {
    rawPosition_ = position;
    rawDown_ = down;
  }

  Vec2 pointerPosition() const { return position_; }
  bool pointerHeld() const { return held_; }
  bool pointerPressedThisFrame() const { return pressed_; }
  bool pointerReleasedThisFrame() const { return released_; }

  // Once per frame, before anything reads the state.
  void BeginFrame() {
    position_ = rawPosition_;
    pressed_ = rawDown_ && !held_;
    released_ = !rawDown_ && held_;
    held_ = rawDown_;
  }

 private:
  Vec2 rawPosition_{0.f};
  bool rawDown_ = false;
  Vec2 position_{0.f};
  bool held_ = false;
  bool pressed_ = false;
  bool released_ = false;
};

}  // namespace vx
