#pragma once
// The finish line: the first runner through it wins the level.
#include "platform/core/Scene.h"

namespace vexa {

class FinishTrigger : public vx::Behaviour {
 public:
  void OnTriggerEnter(vx::Collider& other) override;
};

}  // namespace vexa
