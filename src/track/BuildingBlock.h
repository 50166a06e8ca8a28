#pragma once
// One row of roadside buildings: leapfrogs ahead once the play area has left it behind,
// so four rows make an endless street.
#include "platform/core/Scene.h"

namespace vexa {

class BuildingBlock : public vx::Behaviour {
 public:
  void Update() override;
};

}  // namespace vexa
