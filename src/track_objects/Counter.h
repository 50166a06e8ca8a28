#pragma once
// A counter gate across the road: two planes, the first runner through either one resizes the
// crowd, and then the gate is spent.
#include "platform/core/Scene.h"

namespace vx {
struct Material;
}

namespace vexa {

class CounterPlane;

class Counter : public vx::Behaviour {
 public:
  CounterPlane* leftPlane = nullptr;
  CounterPlane* rightPlane = nullptr;
  const vx::Material* redMat = nullptr;
  const vx::Material* blueMat = nullptr;
  bool isActive = true;

  void Start() override;
};

}  // namespace vexa
