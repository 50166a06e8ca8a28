#pragma once
// The number of runners, floating over the crowd during a run.
#include "platform/core/Scene.h"

namespace vx {
class Label3D;
}

namespace vexa {

class CrowdCounter : public vx::Behaviour {
 public:
  vx::Label3D* label = nullptr;
  vx::Vec3 offset{0.f, 3.1f, 0.f};  // above the heads, the badge clear of them
  void Update() override;
};

}  // namespace vexa
