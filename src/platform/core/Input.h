#pragma once
#include "platform/core/Math.h"

namespace vx {

// The few keys a phone game has on a desktop or a phone's back gesture: Escape is Back. The rest
// serve desktop tools around the game (a replay viewer's step and speed keys).
enum class Key { Escape, Space, Right, Period, Digit1, Digit2, Digit4, Count };

// The primary pointer (first touch, or the mouse) in pixels, origin at the bottom-left.
// Backends call SetPointer before each frame; the frame loop derives the edges.
class Input {
 public:
  void SetPointer(Vec2 position, bool down) {
    rawPosition_ = position;
    rawDown_ = down;
  }
  // A key went down since the last frame (backends report presses, not held keys).
  void PressKey(Key k) { rawKeys_[static_cast<int>(k)] = true; }
  bool keyPressedThisFrame(Key k) const { return keys_[static_cast<int>(k)]; }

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
    for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
      keys_[i] = rawKeys_[i];
      rawKeys_[i] = false;
    }
  }

 private:
  Vec2 rawPosition_{0.f};
  bool rawDown_ = false;
  Vec2 position_{0.f};
  bool held_ = false;
  bool pressed_ = false;
  bool released_ = false;
  bool rawKeys_[static_cast<int>(Key::Count)] = {};
  bool keys_[static_cast<int>(Key::Count)] = {};
};

}  // namespace vx
