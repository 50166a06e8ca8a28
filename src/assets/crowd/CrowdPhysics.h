#pragma once
// Colliders, bodies and layers of the crowd's templates.
#include "platform/core/GameObject.h"

namespace vexa::assets {

// The runner's capsule.
inline constexpr float kRunnerRadius = 0.25f;
inline constexpr float kRunnerHeight = 1.8f;

// A capsule the height of a runner on a body that the game places every step.
void AddRunnerPhysics(vx::GameObject& runner);
// A small solid sphere with no body of its own: it moves by its transform.
void AddShotPhysics(vx::GameObject& shot);
int FriendlyShotLayer();
int EnemyShotLayer();

}  // namespace vexa::assets
