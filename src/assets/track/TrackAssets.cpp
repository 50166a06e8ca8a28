#include "assets/track/TrackAssets.h"

#include "track/GroundManager.h"

namespace vexa::assets {

void WireTrack(GroundManager&) {}
void ConfigurePhysicsLayers(vx::Scene&) {}

}  // namespace vexa::assets
