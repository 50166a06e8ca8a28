#pragma once
// One segment of the track: switches itself off once the play area has passed it, and reveals
// the points of its bins as the play area comes near.
#include "platform/core/Scene.h"
#include "shared/GameTypes.h"

namespace vexa {

class Stack : public vx::Behaviour {
 public:
  StackType type = StackType::Road;
  bool isBinsProcessed = false;

  void Update() override;
};

}  // namespace vexa
