#pragma once
// One side of a counter gate: an operation and a value on a blue (good) or red (bad) board.
#include "platform/core/Scene.h"
#include "shared/GameTypes.h"

namespace vx {
class Label3D;
}

namespace vexa {

class Counter;

class CounterPlane : public vx::Behaviour {
 public:
  // Init's value meaning "draw one at random".
  static constexpr int kRandomValue = -999;

  int value = 1;
  CountOperation operation = CountOperation::Addition;
  vx::Label3D* valueText = nullptr;
  Counter* myCounter = nullptr;

  void Init(CountOperation op, int val = kRandomValue);
  // The crowd size after passing this plane with c runners.
  int TargetCount(int c) const;

  void Awake() override;
  void OnTriggerEnter(vx::Collider& other) override;
};

}  // namespace vexa
