#pragma once
// A box in a wall or a bonus pattern: a shot breaks it and it pays; on a normal level a runner
// who bumps into it loses health and the box vanishes. About one box in four is purple.
#include "platform/core/Scene.h"
#include "shared/GameTypes.h"

namespace vx {
struct Material;
}

namespace vexa {

class DynamicBox : public vx::Behaviour {
 public:
  static constexpr float kRemoveSeconds = 0.05f;

  EarnedType type = EarnedType::Box;
  const vx::Material* purpleBoxMaterial = nullptr;

  void Start() override;
  void OnCollisionEnter(const vx::Collision& collision) override;
  // Shots may be set up as triggers; a contact counts the same either way.
  void OnTriggerEnter(vx::Collider& other) override;

 private:
  void HandleContact(vx::GameObject& other);
  vx::Routine RemoveWithDelay();
};

}  // namespace vexa
