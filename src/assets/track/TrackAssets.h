#pragma once
// Templates of the track and its objects, and their wiring into the track builder.
#include "platform/core/Scene.h"

namespace vexa {
class GroundManager;
namespace assets {

// Sets every template field of the track builder.
void WireTrack(GroundManager& ground);
// Collision layers and the matrix between them, applied to the scene's physics world.
void ConfigurePhysicsLayers(vx::Scene& scene);

}  // namespace assets
}  // namespace vexa
