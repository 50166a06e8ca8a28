#pragma once
// Steering: a press low on the road starts the level; dragging sideways moves the crowd centre.
#include "platform/core/Scene.h"

namespace vexa {

class PlayerManager;

class roadTile : public vx::Behaviour {
 public:
  static constexpr float kCentreLimit = 3.8f;
  // How far the centre moves for a drag across the whole screen.
  static constexpr float kWidthSensRatio = 9.6f;
  // A start needs a press in the bottom 2/7 of the screen: below its height over this.
  static constexpr float kStartBandDivisor = 3.5f;

  float widthSensRatio = kWidthSensRatio;
  float xSensitivity = 0.02f;
  float MouseXLast = 0.f;
  float MouseXDelta = 0.f;

  void Awake() override;
  void OnPointerDown() override;
  void OnPointerHeld() override;
  void OnDisable() override;
  void OnDestroy() override;

  // One drag handling: moves the centre by the pointer's horizontal movement since `mouseXLast`
  // and returns the pointer x to remember.
  static float Drag(PlayerManager& players, vx::Scene& scene, float mouseXLast, float sensitivity);
};

}  // namespace vexa
