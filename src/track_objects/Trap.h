#pragma once
// A moving obstacle of one of three kinds: a slider, a pendulum and a spinner. Runners that
// touch its moving part die (the runner handles the contact).
#include "platform/core/Scene.h"

namespace vexa {

class Trap : public vx::Behaviour {
 public:
  static constexpr float kSlideLimit = 3.5f;
  static constexpr float kSwingLimit = 3.35f;

  int trapIndex = -1;
  float trapX = 0.f;
  float trapZ = 0.f;
  float xSpeed = 5.f;
  float zRotSpeed = 120.f;
  vx::GameObject* trapActiveElement = nullptr;
  vx::GameObject* trap2ActiveHammerHead = nullptr;

  // Slower after losses in a row, when eased mode is on.
  float relativeTrapSpeed() const;
  void Init(int index, float x, float z);

  void FixedUpdate() override;
};

}  // namespace vexa
