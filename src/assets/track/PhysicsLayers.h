#pragma once
// The game's collision layers and how each pair of them meets.
#include "platform/physics/Layers.h"

namespace vexa::assets {

enum Layer : int {
  kLayerDefault = 0,
  kLayerRoad = 1,
  kLayerPlayer = 2,
  kLayerFriendlyShot = 3,
  kLayerEnemyShot = 4,
  kLayerBox = 5,      // boxes of normal levels: a runner's touch is reported, the box vanishes
  kLayerPushBox = 6,  // boxes of bonus levels: runners push them about
  kLayerTarget = 7,   // bins, enemy blocks and their shooters
  kLayerTrap = 8,
  kLayerGate = 9,
  kLayerFinish = 10,
  kGameLayerCount = 11,
};

// Named layers ("Default", "Road", "Player", "FriendlyShot", "EnemyShot", "Box", "PushBox",
// "Target", "Trap", "Gate", "Finish") and the pair table.
vx::LayerMatrix GameLayerMatrix();

}  // namespace vexa::assets
