#pragma once
// The hand that sweeps left and right over the start hint, to show that dragging steers.
#include "platform/core/Scene.h"
#include "platform/ui/Widget.h"

namespace vexa {

class TutorialSlider : public vx::Behaviour {
 public:
  vx::Widget* hand = nullptr;  // the child "Image"
  float oneSideRange = 250.f;
  float handTouchPointOffset = 72.3f;
  float speed = 100.f;  // canvas units per second
  bool isDirectionLeft = false;

  void Awake() override;
  void Update() override;
};

}  // namespace vexa
