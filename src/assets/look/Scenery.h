#pragma once
// Scenery that is not part of any level: the ground out to the horizon and the street at the
// start. No colliders, so it takes no part in physics or pointer presses.
#include "platform/core/Scene.h"

namespace vexa::assets::look {

// Builds the scenery once, outside "Stacks", so level resets leave it alone.
vx::GameObject& AddScenery(vx::Scene& scene);

}  // namespace vexa::assets::look
