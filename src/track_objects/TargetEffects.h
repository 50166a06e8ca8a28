#pragma once
// Helpers shared by the track's targets.
#include <string>

#include "platform/core/Scene.h"

namespace vx {
class Label3D;
}

namespace vexa {

// Takes the child "DestroyFX" out of `owner` (keeping its world pose) and switches it on, so it
// plays on after its owner is gone. It is parked under "Stacks" so the next level reset clears
// it instead of leaving it at the top of the scene for good. False when there is no such child.
bool ReleaseDestroyFX(vx::GameObject& owner);

// The label text for a point value: its ceiling.
std::string PointLabel(float point);

}  // namespace vexa
