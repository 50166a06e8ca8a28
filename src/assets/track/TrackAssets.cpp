/*
 * Builds the track's objects in code. Each template function returns a callable that creates one
 * tree of objects in the scene it is given, with meshes, collision shapes and game components, and
 * returns the root. WireTrack hands most of these to the GroundManager, then places the starting
 * ground and the scenery itself. Objects are made, and the bonus level is checked, when a template
 * is run, not when it is created.
 */
#include "assets/track/TrackAssets.h"

#include "assets/crowd/CrowdAssets.h"
#include "assets/look/Scenery.h"
#include "assets/look/TargetLook.h"
#include "assets/track/PhysicsLayers.h"
#include "assets/track/TrackLook.h"
#include "assets/track/TrackPhysics.h"
#include "crowd/roadTile.h"
#include "game/GameManager.h"
#include "platform/render/components/Label3D.h"
#include "platform/render/components/ParticleEffect.h"
#include "platform/render/components/Renderer.h"
#include "progression/LevelManager.h"
#include "track/BuildingBlock.h"
#include "track/GroundManager.h"
#include "track/Stack.h"
#include "track_objects/Bin.h"
#include "track_objects/Counter.h"
#include "track_objects/CounterPlane.h"
#include "track_objects/DynamicBox.h"
#include "track_objects/EnemyBlock.h"
#include "track_objects/FinishTrigger.h"
#include "track_objects/Trap.h"

namespace vexa::assets {

namespace {

using vx::GameObject;
using vx::Vec3;
using vx::Vec4;

GameObject& Child(GameObject& parent, const char* name, const Vec3& localPos = Vec3(0.f)) {
  GameObject& c = parent.scene().CreateObject(name, &parent.transform());
  c.transform().SetLocalPosition(localPos);
  // The layer is copied once, at creation, so a parent must have its own layer before children are
  // added. The gate's planes get kLayerGate this way; a layer set on the root afterwards would not
  // reach them.
  c.layer = parent.layer;
  return c;
}

// Each mesh is made on its first draw: the headless tools never make one.
vx::MeshRenderer& Draw(GameObject& obj, const vx::Mesh& (*make)(), const vx::Material& mat, bool shadow = false) {
  auto& r = obj.AddComponent<vx::MeshRenderer>(nullptr, &mat, shadow);
  r.makeMesh = make;
  return r;
}

// The hidden break effect every target carries.
void AddDestroyFX(GameObject& parent, const Vec3& at, std::vector<Vec4> colours, int count = 14) {
  GameObject& fx = Child(parent, "DestroyFX", at);
  auto& effect = fx.AddComponent<vx::ParticleEffect>();
  effect.burst.count = count;
  effect.burst.colors = std::move(colours);
  effect.burst.speedMin = 3.f;
  effect.burst.speedMax = 6.f;
  effect.burst.sizeMin = 0.12f;
  effect.burst.sizeMax = 0.28f;
  fx.SetActive(false);
}

vx::Label3D& AddLabel(GameObject& parent, const char* name, const Vec3& at, float size) {
  GameObject& obj = Child(parent, name, at);
  auto& label = obj.AddComponent<vx::Label3D>();
  label.size = size;
  return label;
}

bool BonusLevel() {
  const GameManager* gm = GameManager::Current;
  // Without a current GameManager or its level manager the answer is false, and boxes go on
  // kLayerBox.
  return gm && gm->levelManager && gm->levelManager->IsBonusLevel();
}

}  // namespace

vx::Template StackTemplate() {
  return [](vx::Scene& scene) {
    GameObject& root = scene.CreateObject("Stack");
    root.AddComponent<Stack>();
    return &root;
  };
}

vx::Template RoadTileTemplate() {
  return [](vx::Scene& scene) {
    GameObject& root = scene.CreateObject("RoadTile");
    root.layer = kLayerRoad;
    Draw(root, look::RoadTile, look::Plain());
    // The tile's origin is a corner, not its middle: the centre at x = -5 and z = 5 with a width
    // and depth of 10 covers x from -10 to 0 and z from 0 to 10. The top lies at -0.5 + 0.5 = 0,
    // the road's surface.
    AddBoxShape(root, {-5.f, -0.5f, 5.f}, {10.f, 1.f, 10.f}, false);
    root.AddComponent<roadTile>();
    return &root;
  };
}

vx::Template StartGroundTemplate() {
  return [](vx::Scene& scene) {
    // Held by a parent like every other tile, which is held by its segment.
    GameObject& root = scene.CreateObject("StartRoad");
    GameObject& tile = Child(root, "StartGround");
    tile.layer = kLayerRoad;
    Draw(tile, look::StartGround, look::Plain());
    // Centred at z = -20 and 60 deep, the shape runs from -50 to 10 and so meets the start of the
    // level's road. Its top is at y = 0, level with the road tiles.
    AddBoxShape(tile, {0.f, -0.5f, -20.f}, {10.f, 1.f, 60.f}, false);
    tile.AddComponent<roadTile>();
    return &root;
  };
}

vx::Template BuildingBlockTemplate() {
  return [](vx::Scene& scene) {
    GameObject& root = scene.CreateObject("BuildingRow");
    for (const look::MeshMaker make : look::BuildingRowPieces())
      Draw(scene.CreateObject("BuildingRowPiece", &root.transform()), make, look::Plain());
    root.AddComponent<BuildingBlock>();
    return &root;
  };
}

vx::Template DynamicBoxTemplate() {
  return [](vx::Scene& scene) {
    GameObject& root = scene.CreateObject("DynamicBox");
    // Decided for each box as it is made, so the level manager must already be on the level being
    // built. On kLayerPushBox runners meet the box as a solid; on kLayerBox their touch is only
    // reported.
    root.layer = BonusLevel() ? kLayerPushBox : kLayerBox;
    Draw(root, look::Box, look::Crate(), true);
    AddBoxShape(root, Vec3(0.f), Vec3(1.f), false);
    AddDynamicBody(root, 1.f);
    auto& box = root.AddComponent<DynamicBox>();
    // The component keeps the material's address, so the material must outlive the box.
    box.purpleBoxMaterial = &look::PurpleCrate();
    AddDestroyFX(root, Vec3(0.f), {{0.8f, 0.56f, 0.3f, 1.f}, {0.55f, 0.36f, 0.18f, 1.f}}, 10);
    look::DressBox(root, look::PurpleCrate());
    return &root;
  };
}

vx::Template BinTemplate() {
  return [](vx::Scene& scene) {
    GameObject& root = scene.CreateObject("Bin");
    root.tag = "Bin";
    root.layer = kLayerTarget;
    Draw(root, look::Bin, look::BinNormal(), true);
    // A centre at 1.05 with a height of 2.1 stands the shape on the bin's origin, from 0 to 2.1.
    AddBoxShape(root, {0.f, 1.05f, 0.f}, {1.6f, 2.1f, 1.6f}, true);
    auto& bin = root.AddComponent<Bin>();
    bin.normalMat = &look::BinNormal();
    bin.dmgMat = &look::HitFlash();
    // The bin stands turned 180 degrees; turn the label back so it reads from the camera.
    bin.pointText = &AddLabel(root, "PointText", {0.f, 4.5f, 0.f}, 0.95f);
    bin.pointText->transform().SetLocalEulerAngles({0.f, 180.f, 0.f});
    // This label starts hidden, unlike those of the enemy block and the gates.
    bin.pointText->gameObject().SetActive(false);
    AddDestroyFX(root, {0.f, 1.f, 0.f}, {{0.32f, 0.62f, 0.48f, 1.f}, {0.75f, 0.75f, 0.75f, 1.f}}, 16);
    look::DressBin(root);
    return &root;
  };
}

vx::Template EnemyBlockTemplate() {
  return [](vx::Scene& scene) {
    GameObject& root = scene.CreateObject("EnemyBlock");
    root.layer = kLayerTarget;
    // The origin stands 0.35 above the road; the barricade sits on the road in front of
    // the shooter, who stands 0.4 behind the origin.
    GameObject& body = root;
    Draw(body, look::BlockBody, look::Wood(), true);
    auto& block = root.AddComponent<EnemyBlock>();
    GameObject& vertical = Child(root, "WoodVertical", {-0.5f, 0.15f, -0.2f});
    Draw(vertical, look::WoodVertical, look::WoodDark());
    GameObject& horizontal = Child(root, "WoodHorizontal", {0.f, 0.3f, -0.21f});
    horizontal.transform().SetLocalEulerAngles({0.f, 0.f, 8.f});
    Draw(horizontal, look::WoodHorizontal, look::WoodLight());
    // The height runs from 0.55 - 0.9 = -0.35 to 1.45; with the origin 0.35 above the road, that
    // is from the road's surface to 1.8 above it. The depth, from -0.4 to 0.7, takes in both the
    // planks and the shooter's place.
    AddBoxShape(root, {0.f, 0.55f, 0.15f}, {1.8f, 1.8f, 1.1f}, true);
    block.normalMat1 = &look::Wood();
    block.normalMat2 = &look::WoodDark();
    block.normalMat3 = &look::WoodLight();
    block.dmgMat = &look::HitFlash();
    // Only the template is stored; no shooter is made at this point.
    block.enemyTemplate = EnemyTemplate();
    block.pointText = &AddLabel(root, "PointText", {0.f, 2.8f, 0.f}, 0.95f);
    AddDestroyFX(root, {0.f, 0.3f, 0.f}, {{0.62f, 0.41f, 0.22f, 1.f}, {0.45f, 0.28f, 0.15f, 1.f}}, 16);
    look::DressEnemyBlock(root);
    return &root;
  };
}

vx::Template CounterTemplate() {
  return [](vx::Scene& scene) {
    GameObject& root = scene.CreateObject("Counter");
    root.layer = kLayerGate;
    auto& counter = root.AddComponent<Counter>();
    counter.blueMat = &look::GateBlue();
    counter.redMat = &look::GateRed();
    for (float x : {-4.9f, 0.f, 4.9f}) Draw(Child(root, "Post", {x, 0.f, 0.f}), look::GatePost, look::Metal());
    for (const char* name : {"PlaneLeft", "PlaneRight"}) {
      // The sixth letter tells the names apart: 'L' in "PlaneLeft", 'R' in "PlaneRight". Renaming
      // the planes can put both on the same side.
      const float x = name[5] == 'L' ? -2.45f : 2.45f;
      GameObject& plane = Child(root, name, {x, 0.f, 0.f});
      Draw(plane, look::GatePlane, look::GateBlue());
      // At x = -2.45 and 2.45 with a width of 4.5, the two shapes cover -4.7 to -0.2 and 0.2 to
      // 4.7. The 0.4 gap at the middle post keeps them from overlapping.
      AddBoxShape(plane, {0.f, 1.5f, 0.f}, {4.5f, 3.f, 0.6f}, true);
      auto& label = AddLabel(plane, "PointText", {0.f, 1.6f, -0.1f}, 1.6f);
      label.color = Vec4(1.f);
      // The value the player steers by shows over the bins and boxes in front of the gate.
      label.onTop = true;
      plane.AddComponent<CounterPlane>();
    }
    return &root;
  };
}

// Kind 0 is a ball on a rail, 1 a pendulum, and any other number a spinner. Each has a child named
// "Sphere" directly under the root: the ball, the pivot or the hub.
vx::Template TrapTemplate(int kind) {
  return [kind](vx::Scene& scene) {
    GameObject& root = scene.CreateObject("Trap");
    root.AddComponent<Trap>();
    // Marks the part that hits runners. Only that part also gets a shape and a kinematic body; the
    // rail, frame, pivot and arm are just drawn, and the root stays off the trap layer.
    auto moving = [](GameObject& obj) {
      obj.tag = "Trap";
      obj.layer = kLayerTrap;
    };
    if (kind == 0) {
      Draw(Child(root, "Rail"), look::SliderRail, look::Metal());
      GameObject& ball = Child(root, "Sphere", {0.f, 0.8f, 0.f});
      moving(ball);
      Draw(ball, look::SliderBall, look::TrapRed(), true);
      // With its centre at 0.8 and a radius of 0.75, the ball clears the root's level by 0.05.
      AddSphereShape(ball, Vec3(0.f), 0.75f, false);
      AddKinematicBody(ball);
    } else if (kind == 1) {
      Draw(Child(root, "Frame"), look::PendulumFrame, look::Metal());
      // Turned half round so that a positive turn about z swings the head toward -x.
      GameObject& pivot = Child(root, "Sphere", {0.f, 7.6f, 0.f});
      pivot.transform().SetLocalEulerAngles({0.f, 180.f, 0.f});
      Draw(pivot, look::PendulumPivot, look::Metal());
      Draw(Child(pivot, "Arm"), look::PendulumArm, look::Metal());
      // Hung from the pivot, the head swings on a radius of 6.4 when the pivot turns. At rest its
      // centre is at 7.6 - 6.4 = 1.2, and the 1.6 cube reaches from 0.4 to 2.0.
      GameObject& head = Child(pivot, "HeadCube", {0.f, -6.4f, 0.f});
      moving(head);
      Draw(head, look::PendulumHead, look::TrapRed(), true);
      AddBoxShape(head, Vec3(0.f), Vec3(1.6f), false);
      AddKinematicBody(head);
    } else {
      GameObject& hub = Child(root, "Sphere", {0.f, 0.6f, 0.f});
      moving(hub);
      Draw(hub, look::SpinnerHub, look::Metal());
      Draw(Child(hub, "Bar"), look::SpinnerBar, look::TrapRed(), true);
      // The bar's shape belongs to the hub, so turning the hub sweeps it round. It reaches 4 to
      // each side, at heights from 0.35 to 0.85.
      AddBoxShape(hub, Vec3(0.f), {8.f, 0.5f, 0.5f}, false);
      AddKinematicBody(hub);
    }
    return &root;
  };
}

// The finish volume reaches from 4.1 - 1.5 = 2.6 to 5.6 above the root, which is from the road's
// surface to 3 above it. Its length of 12 overlaps the 10 wide road by 1 on each side.
vx::Template FinishAssetTemplate() {
  return [](vx::Scene& scene) {
    GameObject& root = scene.CreateObject("FinishAsset");
    root.layer = kLayerFinish;
    root.AddComponent<FinishTrigger>();
    // Placed turned 90 degrees about y, 2.6 below the road and 0.59 to the right: local z is
    // world x, so the volume is long in z and sits 0.59 back toward the road centre.
    AddBoxShape(root, {0.f, 4.1f, -0.59f}, {1.f, 3.f, 12.f}, true);
    // The offset and the turn undo the root's placement: 2.6 up brings the arch to road level, and
    // -90 degrees cancels the root's 90, so its axes line up with the world's.
    GameObject& arch = Child(root, "Arch", {0.f, 2.6f, -0.59f});
    arch.transform().SetLocalEulerAngles({0.f, -90.f, 0.f});
    Draw(arch, look::FinishArch, look::Plain());
    look::DressFinishArch(arch);
    return &root;
  };
}

void WireTrack(GroundManager& ground) {
  ground.roadTileTemplate = RoadTileTemplate();
  ground.buildingBlockTemplate = BuildingBlockTemplate();
  ground.dynamicBoxTemplate = DynamicBoxTemplate();
  ground.binTemplate = BinTemplate();
  ground.enemyBlockTemplate = EnemyBlockTemplate();
  ground.stackTemplate = StackTemplate();
  ground.finishAssetTemplate = FinishAssetTemplate();
  ground.counterTemplate = CounterTemplate();
  // A trap's place in this list is its kind, so reordering the entries changes which trap an index
  // gives.
  ground.trapTemplateList = {TrapTemplate(0), TrapTemplate(1), TrapTemplate(2)};
  // The level's road begins at z = 10, ahead of the crowd: without this the press that starts
  // a level, low on the screen, would find no road under it.
  ground.scene().Instantiate(StartGroundTemplate());
  look::AddScenery(ground.scene());
}

}  // namespace vexa::assets
