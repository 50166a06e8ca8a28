#pragma once
// Breathes a label's size in real time, so the eye finds it.
#include "platform/core/Scene.h"
#include "platform/ui/Widget.h"

namespace vexa::assets::screens {

class Pulse : public vx::Behaviour {
 public:
  vx::Label* label = nullptr;
  float size = 60.f;
  void Update() override;
};

}  // namespace vexa::assets::screens
