#include "assets/look/Scenery.h"

#include "assets/track/TrackLook.h"
#include "platform/core/Routine.h"
#include "platform/render/components/Renderer.h"

#include <algorithm>

namespace vexa::assets::look {

namespace {

constexpr float kGroundWidth = 700.f, kGroundDepth = 700.f;
// The ground reaches this far behind the camera; the rest lies ahead of it.
constexpr float kGroundBehind = 60.f;
constexpr float kStreetWidth = 20.f;  // road and pavements
constexpr glm::vec4 kGrass{0.38f, 0.68f, 0.32f, 1.f};

// Keeps the ground under the camera wherever the level has got to. It is one flat colour, so
// sliding it along shows no movement.
class FollowCamera : public vx::Behaviour {
 public:
  void Update() override { Follow(); }
  void Start() override { Follow(); }

 private:
  void Follow() {
    const vx::SceneCamera* cam = scene().mainCamera();
    if (!cam) return;
    const vx::Vec3 p = transform().position();
    transform().SetPosition({p.x, p.y, cam->transform().position().z});
  }
};

// The grass beside the road tiles, wherever they lie. What lies under them could never be seen,
// and a hidden pixel costs a software rasteriser about as much as a seen one.
const vx::Mesh& WideGround() {
  static const vx::Mesh mesh = [] {
    vx::Mesh m;
    constexpr float kSide = kGroundWidth / 2.f - kRoadTileHalfWidth;
    for (float side : {-1.f, 1.f})
      m.Append(vx::meshes::Plane(kSide, kGroundDepth, kGrass),
               glm::translate(glm::mat4(1.f), {side * (kRoadTileHalfWidth + kSide / 2.f), 0.f,
                                               kGroundDepth / 2.f - kGroundBehind}));
    return m;
  }();
  return mesh;
}

// The street going on where the level's road tiles end, past the finish: road, pavements and
// grass as wide as the tiles, a little lower, one unit long along z and stretched to fit.
const vx::Mesh& StreetAhead() {
  static const vx::Mesh mesh = [] {
    vx::Mesh m;
    const auto at = [](float x, float y) { return glm::translate(glm::mat4(1.f), {x, y, 0.5f}); };
    m.Append(vx::meshes::Plane(10.f, 1.f, {0.34f, 0.36f, 0.43f, 1.f}), at(0.f, 0.01f));
    constexpr float kLawn = kRoadTileHalfWidth - kStreetWidth / 2.f;
    for (float side : {-1.f, 1.f}) {
      m.Append(vx::meshes::Plane(5.f, 1.f, {0.6f, 0.57f, 0.56f, 1.f}), at(side * 7.5f, 0.01f));
      m.Append(vx::meshes::Plane(kLawn, 1.f, kGrass), at(side * (kStreetWidth / 2.f + kLawn / 2.f), 0.f));
    }
    return m;
  }();
  return mesh;
}

// Lays the street from the end of the level's road (the farthest tile of the segments under
// "Stacks" still switched on, or of the start ground) to the end of the ground ahead of the
// camera; with no tile on, from behind the camera.
class StreetPastTheRoad : public vx::Behaviour {
 public:
  void Start() override {
    stacks_ = scene().Find("Stacks");
    start_ = scene().Find("StartGround");
    renderer_ = gameObject().GetComponent<vx::MeshRenderer>();
    StartCoroutine(Follow());
  }

 private:
  // Routines run after every behaviour's update: the street is laid once the segments have
  // switched themselves off for the frame.
  vx::Routine Follow() {
    for (;;) {
      Place();
      co_await vx::NextFrame();
    }
  }
  float RoadEnd() const {
    float end = -1e9f;
    auto consider = [&](const vx::GameObject& tile) {
      const auto* mr = tile.GetComponent<vx::MeshRenderer>();
      if (tile.activeInHierarchy() && mr && (mr->makeMesh == &RoadTile || mr->makeMesh == &StartGround))
        end = std::max(end, tile.transform().position().z + kRoadTileLength);
    };
    if (start_) consider(*start_);
    if (stacks_)
      for (const vx::Transform* segment : stacks_->transform().children())
        if (segment->gameObject().activeInHierarchy())
          for (const vx::Transform* tile : segment->children()) consider(tile->gameObject());
    return end;
  }
  void Place() {
    const vx::SceneCamera* cam = scene().mainCamera();
    if (!cam || !renderer_) return;
    const float camZ = cam->transform().position().z;
    float from = camZ - kGroundBehind;
    // Looked for only once something draws the street: the headless tools never do.
    if (renderer_->Made()) from = std::max(from, RoadEnd());
    const float to = camZ - kGroundBehind + kGroundDepth;
    renderer_->SetEnabled(to > from);
    if (to <= from) return;
    const vx::Vec3 p = transform().position();
    transform().SetPosition({p.x, p.y, from});
    transform().SetLocalScale({1.f, 1.f, to - from});
  }

  const vx::GameObject* stacks_ = nullptr;
  const vx::GameObject* start_ = nullptr;
  vx::MeshRenderer* renderer_ = nullptr;
};

}  // namespace

vx::GameObject& AddScenery(vx::Scene& scene) {
  vx::GameObject& root = scene.CreateObject("Scenery");
  vx::GameObject& ground = scene.CreateObject("WideGround", &root.transform());
  // Under the road tiles: their asphalt lies at 0 and their lawns at 0.01.
  ground.transform().SetLocalPosition({0.f, -0.05f, 0.f});
  ground.AddComponent<vx::MeshRenderer>(nullptr, &Plain()).makeMesh = &WideGround;
  ground.AddComponent<FollowCamera>();
  vx::GameObject& street = scene.CreateObject("StreetAhead", &root.transform());
  street.transform().SetLocalPosition({0.f, -0.05f, 0.f});
  street.AddComponent<vx::MeshRenderer>(nullptr, &Plain()).makeMesh = &StreetAhead;
  street.AddComponent<StreetPastTheRoad>();
  // The building rows on the left begin at z = 18.25; these fill the street before them.
  vx::GameObject& buildings = scene.CreateObject("StartStreet", &root.transform());
  buildings.transform().SetLocalPosition({-20.5f, 0.f, 18.25f - 30.f});
  // Made on its first draw, like the building rows: the headless tools never make it.
  for (const MeshMaker make : StartBuildingPieces())
    scene.CreateObject("StartStreetPiece", &buildings.transform())
        .AddComponent<vx::MeshRenderer>(nullptr, &Plain())
        .makeMesh = make;
  return root;
}

}  // namespace vexa::assets::look
