#pragma once
// Vibration. Phones buzz through the page; a desktop has nothing to buzz, so the default does
// nothing.
namespace vx {

class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual void Vibrate(int milliseconds) = 0;
};

class NoHaptics final : public Haptics {
 public:
  void Vibrate(int) override {}
};

}  // namespace vx
