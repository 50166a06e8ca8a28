#include "track_objects/Counter.h"

#include "track_objects/CounterPlane.h"

namespace vexa {

namespace {
CounterPlane* PlaneOn(vx::Transform& gate, const char* name) {
  vx::Transform* t = gate.Find(name);
  return t ? t->gameObject().GetComponent<CounterPlane>() : nullptr;
}
}  // namespace

void Counter::Start() {
  leftPlane = PlaneOn(transform(), "PlaneLeft");
  rightPlane = PlaneOn(transform(), "PlaneRight");
  if (!leftPlane || !rightPlane) return;
  vx::Random& rng = scene().random();
  for (CounterPlane* plane : {leftPlane, rightPlane}) {
    // One plane in five multiplies.
    const int roll = rng.Range(1, 6);
    plane->Init(roll == 5 ? CountOperation::Multiplication : CountOperation::Addition);
  }
  // Always leave the player one choice that does not hurt; the flipped plane keeps its size.
  while (leftPlane->value < 0 && rightPlane->value < 0) {
    CounterPlane* plane = rng.Range(0, 2) == 1 ? rightPlane : leftPlane;
    plane->Init(plane->operation, -plane->value);
  }
}

}  // namespace vexa
