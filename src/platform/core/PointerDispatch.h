#pragma once
// Pointer presses on colliders: a press that no widget takes is cast from the camera into the
// world; the object it hits hears OnPointerDown, then OnPointerHeld each frame the pointer stays
// down, until it is lifted or the object goes.
#include <functional>

#include "platform/core/Math.h"

namespace vx {

class GameObject;
class Input;
class PhysicsStepper;
class SceneCamera;

class PointerDispatch {
 public:
  struct World {
    const Input& input;
    const std::function<bool(Vec2)>& takenByUi;  // may be empty
    PhysicsStepper* physics;
    SceneCamera* camera;
    Vec2 screen;
  };
  // This frame's callbacks.
  void Dispatch(const World& w);
  // The object is going: it hears no more of the press.
  void Forget(const GameObject* o) {
    if (target_ == o) target_ = nullptr;
  }

 private:
  GameObject* target_ = nullptr;
};

}  // namespace vx
