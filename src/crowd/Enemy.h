#pragma once
// The shooter on an enemy block: turns to the crowd and fires while it approaches, then lowers
// its gun for good once the crowd is close.
#include "platform/core/Scene.h"

namespace vx {
class Animator;
}

namespace vexa {

class Enemy : public vx::Behaviour {
 public:
  static constexpr float kIdleDistance = 7.5f;
  static constexpr float kFireDistance = 25.f;

  vx::GameObject* gun = nullptr;  // set by the template
  float lastFireTimer = 0.f;
  vx::Transform* bulletHole = nullptr;
  vx::Animator* animator = nullptr;

  void Awake() override;
  void FixedUpdate() override;
};

}  // namespace vexa
