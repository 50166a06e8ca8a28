#include "assets/look/Portraits.h"

#include "assets/crowd/CrowdAssets.h"
#include "platform/render/components/Renderer.h"
#include "platform/ui/ModelView.h"

namespace vexa::assets::look {

namespace {

// A row of stages beside the gift's, far from the road.
vx::Vec3 StageOf(int id) { return {6000.f + 10.f * static_cast<float>(id), 50.f, 0.f}; }

class StageWithPanel : public vx::Behaviour {
 public:
  vx::GameObject* stage = nullptr;
  vx::GameObject* panel = nullptr;
  void Update() override {
    const bool on = panel && panel->activeInHierarchy();
    if (stage && stage->activeSelf() != on) stage->SetActive(on);
  }
};

}  // namespace

void KeepStageWithPanel(vx::GameObject& host, vx::GameObject& stage, vx::GameObject& panel) {
  auto& keeper = host.AddComponent<StageWithPanel>();
  keeper.stage = &stage;
  keeper.panel = &panel;
  stage.SetActive(panel.activeInHierarchy());
}

vx::GameObject& ShowCostumePortrait(vx::Scene& scene, vx::ModelView& view, int id) {
  vx::GameObject& stage = scene.CreateObject("Portrait" + std::to_string(id));
  const vx::Vec3 at = StageOf(id);
  stage.transform().SetPosition(at);
  // Turned to face the camera, a little to one side, like a picture in a catalogue.
  stage.transform().SetEulerAngles({0.f, 160.f, 0.f});
  auto& figure = stage.AddComponent<vx::CharacterRenderer>();
  figure.look = &CostumeLook(static_cast<Costume>(id));
  view.stage = &stage;
  view.cameraPosition = at + vx::Vec3(0.f, 1.6f, -2.6f);
  view.cameraTarget = at + vx::Vec3(0.f, 1.28f, 0.f);
  view.fovYDegrees = 38.f;
  return stage;
}

}  // namespace vexa::assets::look
