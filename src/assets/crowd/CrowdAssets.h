#pragma once
// Templates of the runner, the shot and the enemy shooter, and their wiring into the crowd manager.
#include "platform/core/Scene.h"
#include "shared/GameTypes.h"

namespace vx {
struct CharacterLook;
}

namespace vexa {
class PlayerManager;
namespace assets {

// Sets the runner and shot templates of the crowd manager.
void WireCrowd(PlayerManager& players);
// The runner: tag "Player", two animators, every costume character (all hidden until dressed),
// "DestroyFX" and "Divine_FX".
vx::Template PlayerTemplate();
// The shot: tag "Bullet", fired by runners and enemy shooters alike.
vx::Template BulletTemplate();
// The shooter that stands on an enemy block: "BulletHole", "DestroyFX", its gun, an animator.
vx::Template EnemyTemplate();

const vx::CharacterLook& CostumeLook(Costume c);

}  // namespace assets
}  // namespace vexa
