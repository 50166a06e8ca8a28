/*
 * Lets a target's effect outlive it and turns points into label text.
 */
#include "track_objects/TargetEffects.h"

#include <cmath>

#include "shared/ShortNumber.h"

namespace vexa {

bool ReleaseDestroyFX(vx::GameObject& owner) {
  vx::Transform* fx = owner.transform().Find("DestroyFX");
  if (!fx) return false;
  vx::GameObject* stacks = owner.scene().Find("Stacks");
  fx->SetParent(stacks ? &stacks->transform() : nullptr, true);
  fx->gameObject().SetActive(true);
  return true;
}

std::string PointLabel(float point) {
  // Rounding up keeps 0.2 points left from reading as 0.
  return ShortNumber(static_cast<long long>(std::ceil(point)));
}

}  // namespace vexa
