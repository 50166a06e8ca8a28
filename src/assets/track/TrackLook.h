#pragma once
// Meshes and materials of the track's templates. Built once and shared by every instance, so
// the renderer can batch them.
#include <array>
#include <cstddef>

#include "platform/render/scene/Material.h"
#include "platform/render/scene/Mesh.h"

namespace vexa::assets::look {

// Meshes, in world units, modelled around the anchors the track builder uses.
const vx::Mesh& RoadTile();      // 10 x 10 of road spanning x -10..0, z 0..10, with kerbs
// A tile's length, and how far its roadsides (kerbs, pavements, lawns) reach from the road's
// centre line where the track lays it (x = 0). The start ground ends like a tile, 10 past its origin.
inline constexpr float kRoadTileLength = 10.f, kRoadTileHalfWidth = 18.05f;
// The main camera's height over the road: the street's looks leave out faces it can never see.
inline constexpr float kCameraHeight = 9.5f;
const vx::Mesh& StartGround();  // the road behind the first segment, z -50..10 centred on x 0
// Building rows come in pieces along z, each made by its maker in the row's own frame: the
// renderer culls each piece on its own and draws one wholly beyond the fog as its outline.
using MeshMaker = const vx::Mesh& (*)();
inline constexpr std::size_t kBuildingRowPieces = 6, kStartBuildingPieces = 2;
// One 173.5 long row of buildings along z, road side at +x.
const std::array<MeshMaker, kBuildingRowPieces>& BuildingRowPieces();
// The same street, 60 long: fills the left side at the start.
const std::array<MeshMaker, kStartBuildingPieces>& StartBuildingPieces();
const vx::Mesh& Box();        // unit crate centred on its origin
const vx::Mesh& Bin();        // standing on its origin, 1.6 wide, 2.1 high
const vx::Mesh& BinCage();    // bars round a runner trapped on the bin's lid
const vx::Mesh& BlockBody();  // enemy block barricade, origin 0.35 above the road
const vx::Mesh& WoodVertical();
const vx::Mesh& WoodHorizontal();
const vx::Mesh& GatePlane();     // 4.5 x 3 board standing on its origin
const vx::Mesh& GatePost();
const vx::Mesh& SliderBall();
const vx::Mesh& SliderRail();
const vx::Mesh& PendulumFrame();
const vx::Mesh& PendulumPivot();
const vx::Mesh& PendulumArm();
const vx::Mesh& PendulumHead();
const vx::Mesh& SpinnerHub();
const vx::Mesh& SpinnerBar();
const vx::Mesh& FinishArch();

// Materials.
const vx::Material& Plain();  // white: the look comes from vertex colours
const vx::Material& Crate();
const vx::Material& PurpleCrate();
const vx::Material& BinNormal();
const vx::Material& CageBars();
const vx::Material& HitFlash();  // bins and blocks while hit
const vx::Material& Wood();
const vx::Material& WoodDark();
const vx::Material& WoodLight();
const vx::Material& GateBlue();
const vx::Material& GateRed();
const vx::Material& Metal();
const vx::Material& TrapRed();

}  // namespace vexa::assets::look
