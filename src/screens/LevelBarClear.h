#pragma once
// Keeps the finish sign readable through the level bar: while the sign down the road lies behind
// the bar on the screen, during a run, the bar turns faint. The bar keeps its colours; the sign
// (FinishSign, on the finish arch's words) says each frame whether it is behind.
#include "platform/core/Scene.h"
#include "platform/ui/Widget.h"

namespace vexa {

class LevelBarClear : public vx::Behaviour {
 public:
  static constexpr float kFaint = 0.2f;  // the bar's opacity while the sign is behind it

  vx::Slider* slider = nullptr;
  vx::Panel* rim = nullptr;

  bool Faint() const { return faint_; }
  void SetFaint(bool on);
  // Whether this canvas rect lies under the bar.
  bool Covers(const vx::CanvasRect& r) const;
  // The bar of the live game, or null.
  static LevelBarClear* Current();

  void Start() override;
  void Update() override;  // full again whenever no run is on

 private:
  bool faint_ = false;
  vx::Vec4 back_{0.f}, fill_{0.f}, rimColor_{0.f};
};

// On the finish arch's words: tells the level bar, during a run, whether the sign is behind it.
class FinishSign : public vx::Behaviour {
 public:
  // The sign board around the words, in world units.
  static constexpr float kHalfWidth = 3.45f;
  static constexpr float kHalfHeight = 0.875f;

  // The canvas rect the board covers on the screen (empty when behind the camera).
  vx::CanvasRect ScreenRect() const;

  void Update() override;
  void OnDisable() override;
};

}  // namespace vexa
