#pragma once
// Keeps the finish sign readable through the level bar: while the sign down the road lies behind
// the bar on the screen, during a run, the bar turns faint. The sign is looked up once a run.
#include "platform/core/Scene.h"
#include "platform/ui/Widget.h"

namespace vexa {

class LevelBarClear : public vx::Behaviour {
 public:
  static constexpr float kFaint = 0.2f;  // the bar's opacity while the sign is behind it
  // The sign board around the "FinishWords" label, in world units.
  static constexpr float kSignHalfWidth = 3.45f;
  static constexpr float kSignHalfHeight = 0.875f;

  vx::Slider* slider = nullptr;
  vx::Panel* rim = nullptr;

  bool Faint() const { return faint_; }
  // The canvas rect the sign covers on the screen (empty when behind the camera).
  static vx::CanvasRect SignRect(const vx::Scene& scene, const vx::GameObject& words);

  void Start() override;
  void Update() override;

 private:
  void SetFaint(bool on);
  const vx::GameObject* sign_ = nullptr;
  bool looked_ = false;
  bool faint_ = false;
  vx::Vec4 back_{0.f}, fill_{0.f}, rimColor_{0.f};
};

}  // namespace vexa
