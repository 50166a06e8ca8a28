#pragma once
// Templates of the track and its objects, and their wiring into the track builder.
#include "platform/core/Scene.h"

namespace vexa {
class GroundManager;
namespace assets {

// Sets every template field of the track builder and lays the road under the starting crowd.
void WireTrack(GroundManager& ground);
// Collision layers and the matrix between them, applied to the scene's physics world.
void ConfigurePhysicsLayers(vx::Scene& scene);

// An empty segment carrying Stack.
vx::Template StackTemplate();
// 10 x 10 of road, anchored on its right edge (x = +5 when placed) and its near end; steering
// presses land on it.
vx::Template RoadTileTemplate();
// The road under the starting crowd, z -50 to 10 (the first segment starts at 10); it stands
// at the origin for good, outside "Stacks", so the very first press has a road to land on.
vx::Template StartGroundTemplate();
// One 173.5 long row of roadside buildings carrying BuildingBlock.
vx::Template BuildingBlockTemplate();
// A one-unit box with a dynamic body; on bonus levels runners push it, elsewhere they bump it.
vx::Template DynamicBoxTemplate();
// A bin with tag "Bin", a trigger, a hidden points label and "DestroyFX".
vx::Template BinTemplate();
// A wooden enemy block with "WoodVertical", "WoodHorizontal", a trigger, a points label,
// "DestroyFX" and the crowd's enemy shooter template.
vx::Template EnemyBlockTemplate();
// A counter gate: "PlaneLeft" and "PlaneRight", each 4.5 wide with a trigger and "PointText".
vx::Template CounterTemplate();
// Trap kinds 0 (slider), 1 (pendulum), 2 (spinner); the moving part is "Sphere".
vx::Template TrapTemplate(int kind);
// The finish arch with the trigger that wins the level, modelled around its placement
// (0.59, -2.6, +5.55 from the finish anchor, turned 90 degrees about y).
vx::Template FinishAssetTemplate();

}  // namespace assets
}  // namespace vexa
