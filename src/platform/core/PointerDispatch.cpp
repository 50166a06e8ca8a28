/*
 * Turns pointer state into behaviour callbacks: a press picks the target with a ray, later frames
 * repeat the held call on it, and a lift clears it.
 */
#include "platform/core/PointerDispatch.h"

#include "platform/core/Scene.h"

namespace vx {

void PointerDispatch::Dispatch(const World& w) {
  auto each = [](GameObject* o, auto fn) {
    for (std::size_t i = 0; o && i < o->components().size(); ++i)
      if (auto* b = dynamic_cast<Behaviour*>(o->components()[i].get()); b && b->isActiveAndEnabled()) fn(*b);
  };
  if (w.input.pointerPressedThisFrame()) {
    // Cleared first, so a press taken by a widget brings no held calls to an earlier target.
    target_ = nullptr;
    const Vec2 p = w.input.pointerPosition();
    const bool taken = w.takenByUi && w.takenByUi(p);
    if (!taken && w.physics && w.camera && w.camera->isActiveAndEnabled()) {
      target_ = w.physics->Raycast(w.camera->ScreenPointToRay(p, w.screen), w.camera->farClip);
      each(target_, [](Behaviour& b) { b.OnPointerDown(); });
    }
  } else if (w.input.pointerHeld() && target_) {
    each(target_, [](Behaviour& b) { b.OnPointerHeld(); });
  }
  if (!w.input.pointerHeld()) target_ = nullptr;
}

}  // namespace vx
