#pragma once
// Templates of the runner, the shot and the enemy shooter, and their wiring into the crowd manager.
#include "platform/core/Scene.h"

namespace vexa {
class PlayerManager;
namespace assets {

void WireCrowd(PlayerManager& players);
vx::Template EnemyTemplate();

}  // namespace assets
}  // namespace vexa
