#include "assets/look/TargetLook.h"

#include "assets/track/TrackLook.h"
#include "game/Texts.h"
#include "platform/core/Scene.h"
#include "platform/render/components/Label3D.h"
#include "platform/render/components/ParticleEffect.h"
#include "platform/render/components/Renderer.h"
#include "screens/LevelBarClear.h"
#include "shared/LabelRanks.h"

namespace vexa::assets::look {

namespace {

// Shows the cage exactly while the bin holds a runner: the bin takes its trapped runner as a
// child and lets go of it when it breaks.
class CageWhenOccupied : public vx::Behaviour {
 public:
  vx::MeshRenderer* cage = nullptr;
  void Update() override {
    if (!cage) return;
    bool occupied = false;
    for (const vx::Transform* t : transform().children())
      if (t->gameObject().activeSelf() && t->gameObject().CompareTag("Player")) occupied = true;
    if (cage->enabled() != occupied) cage->SetEnabled(occupied);
  }
};

// The game makes a box purple when it starts; the debris follows on the first update after.
class BurstLikeBox : public vx::Behaviour {
 public:
  const vx::Material* purple = nullptr;
  void Update() override {
    const auto* r = gameObject().GetComponent<vx::Renderer>();
    if (r && r->material == purple) {
      if (vx::Transform* fx = transform().Find("DestroyFX"))
        if (auto* effect = fx->gameObject().GetComponent<vx::ParticleEffect>())
          effect->burst.colors = {{0.55f, 0.27f, 0.98f, 1.f}, {0.78f, 0.6f, 1.f, 1.f}, {0.35f, 0.15f, 0.7f, 1.f}};
      SetEnabled(false);
    } else if (++looks_ >= 3) {  // the pick is made at the box's start, which is long past by now
      SetEnabled(false);
    }
  }

 private:
  int looks_ = 0;
};

constexpr vx::Vec4 kPointColor{1.f, 0.86f, 0.3f, 1.f};
constexpr vx::Vec4 kPointPlate{0.1f, 0.12f, 0.3f, 0.8f};
constexpr float kPointsShownWithin = 42.f;

// Keeps a point label about two digits wide: a bin's neighbours stand two units away.
class FitPoints : public vx::Behaviour {
 public:
  vx::Label3D* label = nullptr;
  float size = 1.f;
  void Update() override {
    if (!label) return;
    const std::size_t n = label->text.size();
    label->size = n <= 2 ? size : size * 2.f / static_cast<float>(n);
  }
};

void FitPointsOf(vx::GameObject& owner) {
  vx::Transform* t = owner.transform().Find("PointText");
  auto* label = t ? t->gameObject().GetComponent<vx::Label3D>() : nullptr;
  if (!label) return;
  auto& fit = owner.AddComponent<FitPoints>();
  fit.label = label;
  fit.size = label->size;
  // Points are gold on a dark tag and shown only near enough to read, so they never join the
  // white gate values into one row.
  label->color = kPointColor;
  label->plate = kPointPlate;
  label->maxDistance = kPointsShownWithin;
  label->yieldRank = kRankBackground;
}

}  // namespace

void DressEnemyBlock(vx::GameObject& block) { FitPointsOf(block); }

void DressFinishArch(vx::GameObject& arch) {
  vx::GameObject& words = arch.scene().CreateObject("FinishWords", &arch.transform());
  words.transform().SetLocalPosition({0.f, 6.05f, -0.56f});
  auto& label = words.AddComponent<vx::Label3D>();
  label.textId = "track.finish";
  label.text = Texts().Text(label.textId);
  label.size = 1.15f;
  label.color = {0.85f, 0.15f, 0.2f, 1.f};
  label.outline = vx::Vec4(0.f);  // dark on a white board needs no ring
  label.yieldRank = kRankBackground;  // the sign is scenery: what lies before it on the road reads first
  words.AddComponent<FinishSign>();  // the level bar turns faint while the sign is behind it
}

void DressBox(vx::GameObject& box, const vx::Material& purple) { box.AddComponent<BurstLikeBox>().purple = &purple; }

void DressBin(vx::GameObject& bin) {
  vx::GameObject& cage = bin.scene().CreateObject("Cage", &bin.transform());
  auto& r = cage.AddComponent<vx::MeshRenderer>(nullptr, &CageBars());
  r.makeMesh = &BinCage;
  r.SetEnabled(false);
  bin.AddComponent<CageWhenOccupied>().cage = &r;
  FitPointsOf(bin);
}

}  // namespace vexa::assets::look
