#pragma once
// The blinking pointer that leads a new player to the first upgrades: at the power upgrade while
// its level is 1, then at fire rate while that level is 1. It points only at a button the
// player can see and afford, never hides the start hint, and waits until the player has started
// a level, so the start hint's hand and this one never show together.
#include <string>

#include "platform/core/Scene.h"
#include "platform/ui/Widget.h"

namespace vexa {

class Tutorial : public vx::Behaviour {
 public:
  // The two frames; the second's name must not contain the first's.
  std::string sprite1;
  std::string sprite2;
  vx::Image* image = nullptr;
  float speed = 0.5f;
  float timePast = 0.f;
  float nextSwitchTime = 0.5f;
  // Where the tip of the pointer goes on its button, from the button's bottom centre (canvas units).
  vx::Vec2 tipOffset{0.f, 50.f};

  void Reset();
  // The button pointed at now, or null when the hint is done or has nothing to point at.
  vx::Button* Target() const;

  void Awake() override;
  void Start() override;
  void Update() override;
};

}  // namespace vexa
