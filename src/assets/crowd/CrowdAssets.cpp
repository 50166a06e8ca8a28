#include "assets/crowd/CrowdAssets.h"

#include "crowd/PlayerManager.h"

namespace vexa::assets {

void WireCrowd(PlayerManager&) {}
vx::Template EnemyTemplate() { return {}; }

}  // namespace vexa::assets
