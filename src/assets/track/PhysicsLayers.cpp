#include "assets/track/PhysicsLayers.h"

#include <initializer_list>

#include "assets/track/TrackAssets.h"
#include "platform/physics/PhysicsWorld.h"

namespace vexa::assets {

vx::LayerMatrix GameLayerMatrix() {
  using M = vx::PairMode;
  vx::LayerMatrix m;
  constexpr const char* kNames[kGameLayerCount] = {"Default", "Road",   "Player", "FriendlyShot",
                                                   "EnemyShot", "Box",  "PushBox", "Target",
                                                   "Trap",      "Gate", "Finish"};
  for (int l = 0; l < kGameLayerCount; ++l) m.SetName(l, kNames[l]);

  // Nothing meets unless listed; anything left on the default layer is solid scenery.
  m.SetAll(M::Ignore);
  m.SetRow(kLayerDefault, M::Solid);

  // Runners: never with each other, never with their own shots. They are placed every step and
  // fly no lower than the road, so the road need not hold them up.
  m.Set(kLayerPlayer, kLayerEnemyShot, M::ReportOnly);
  m.Set(kLayerPlayer, kLayerBox, M::ReportOnly);
  m.Set(kLayerPlayer, kLayerPushBox, M::Solid);  // bonus levels: the one push the game asks for
  m.Set(kLayerPlayer, kLayerTarget, M::ReportOnly);
  m.Set(kLayerPlayer, kLayerTrap, M::ReportOnly);
  m.Set(kLayerPlayer, kLayerGate, M::ReportOnly);
  m.Set(kLayerPlayer, kLayerFinish, M::ReportOnly);

  // Shots hit boxes and targets without pushing them, and push nothing else either (not even
  // stray scenery on the default layer): report-only layers, so the world finds shots by
  // queries instead of moving them through its broadphase every step.
  for (int shot : {kLayerFriendlyShot, kLayerEnemyShot}) {
    m.Set(shot, kLayerDefault, M::ReportOnly);
    for (int other : {kLayerBox, kLayerPushBox, kLayerTarget}) m.Set(shot, other, M::ReportOnly);
  }

  // Boxes stand on the road and on each other.
  for (int box : {kLayerBox, kLayerPushBox}) {
    m.Set(box, kLayerRoad, M::Solid);
    m.Set(box, kLayerBox, M::Solid);
    m.Set(box, kLayerPushBox, M::Solid);
  }
  return m;
}

void ConfigurePhysicsLayers(vx::Scene& scene) {
  vx::PhysicsWorld& world = vx::PhysicsWorld::Install(scene);
  world.SetLayers(GameLayerMatrix());
  // Knocked boxes settle within half a second; waiting Bullet's usual two seconds kept every
  // fallen stack in the solver long after it came to rest.
  world.sleepAfter = 0.5f;
}

}  // namespace vexa::assets
