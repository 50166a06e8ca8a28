#include "assets/look/Scenery.h"

#include "assets/track/TrackLook.h"
#include "platform/render/components/Renderer.h"

namespace vexa::assets::look {

namespace {

constexpr float kGroundWidth = 700.f, kGroundDepth = 700.f;
constexpr float kStreetWidth = 20.f;  // road and pavements
// The ground reaches this far behind the camera; the rest lies ahead of it.
constexpr float kGroundBehind = 60.f;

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

const vx::Mesh& WideGround() {
  static const vx::Mesh mesh = [] {
    vx::Mesh m;
    const auto at = [](float x, float y) { return glm::translate(glm::mat4(1.f), {x, y, kGroundDepth / 2.f - kGroundBehind}); };
    // Grass beside the street only: under the street it could never be seen, and a hidden
    // pixel costs a software rasteriser about as much as a seen one.
    constexpr float kGrass = (kGroundWidth - kStreetWidth) / 2.f;
    for (float side : {-1.f, 1.f})
      m.Append(vx::meshes::Plane(kGrass, kGroundDepth, {0.38f, 0.68f, 0.32f, 1.f}),
               at(side * (kStreetWidth + kGrass) / 2.f, 0.f));
    // The street goes on where the level's road tiles end, past the finish: plain road and
    // pavements a little lower than the tiles, so the tiles cover them wherever they lie.
    m.Append(vx::meshes::Plane(10.f, kGroundDepth, {0.34f, 0.36f, 0.43f, 1.f}), at(0.f, 0.01f));
    for (float side : {-1.f, 1.f})
      m.Append(vx::meshes::Plane(5.f, kGroundDepth, {0.6f, 0.57f, 0.56f, 1.f}), at(side * 7.5f, 0.01f));
    return m;
  }();
  return mesh;
}

}  // namespace

vx::GameObject& AddScenery(vx::Scene& scene) {
  vx::GameObject& root = scene.CreateObject("Scenery");
  vx::GameObject& ground = scene.CreateObject("WideGround", &root.transform());
  // Under the road tiles: their asphalt lies at 0 and their lawns at 0.01.
  ground.transform().SetLocalPosition({0.f, -0.05f, 0.f});
  ground.AddComponent<vx::MeshRenderer>(nullptr, &Plain()).makeMesh = &WideGround;
  ground.AddComponent<FollowCamera>();
  // The building rows on the left begin at z = 18.25; these fill the street before them.
  vx::GameObject& street = scene.CreateObject("StartStreet", &root.transform());
  street.transform().SetLocalPosition({-20.5f, 0.f, 18.25f - 30.f});
  // Made on its first draw, like the building rows: the headless tools never make it.
  for (const MeshMaker make : StartBuildingPieces())
    scene.CreateObject("StartStreetPiece", &street.transform())
        .AddComponent<vx::MeshRenderer>(nullptr, &Plain())
        .makeMesh = make;
  return root;
}

}  // namespace vexa::assets::look
