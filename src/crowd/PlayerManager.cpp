#include "crowd/PlayerManager.h"

namespace vexa {

void PlayerManager::SpawnPlayers(int) {}
void PlayerManager::ClearPlayers() { controlledPlayersList.clear(); playersCenterPoint = vx::Vec3(0.f); }
void PlayerManager::RunPlayer() {}
void PlayerManager::DancePlayers() {}

}  // namespace vexa
