/*
 * Builds a gift box from a few primitive meshes on a stage far from the road and hands its moving
 * parts to the gift manager. For each moving part, BuildGiftStage makes a mount that fixes its
 * place, a body for the manager to move, and meshes as children. It then fills the manager's
 * pointers to bodies, prizes and particle effects, aims the model view's camera at the stage and
 * ties the stage to the panel. Nothing here animates the box.
 */
#include "assets/look/GiftLook.h"

#include "assets/look/Portraits.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/components/ParticleEffect.h"
#include "platform/render/components/Renderer.h"
#include "platform/render/scene/Mesh.h"
#include "platform/ui/ModelView.h"
#include "screens/GiftManager.h"

namespace vexa::assets::look {

namespace {

// Far to the side of the road and above it, where the game's camera never looks.
constexpr vx::Vec3 kStage{5000.f, 50.f, 0.f};

struct GiftParts {
  vx::Mesh base = vx::meshes::BevelBox({1.2f, 0.9f, 1.2f}, 0.04f);
  vx::Mesh lid = vx::meshes::BevelBox({1.36f, 0.3f, 1.36f}, 0.05f);
  // A unit cube, so the scale given to a ribbon band is also its size.
  vx::Mesh band = vx::meshes::Box({1.f, 1.f, 1.f});
  vx::Mesh bow = vx::meshes::Torus(0.2f, 0.07f, 14, 6);
  vx::Mesh prize = vx::meshes::BevelBox({0.62f, 0.62f, 0.62f}, 0.06f);
  vx::Material wrap{{0.95f, 0.27f, 0.36f, 1.f}};
  vx::Material lidWrap{{0.98f, 0.38f, 0.45f, 1.f}};
  vx::Material ribbon{{1.f, 0.83f, 0.22f, 1.f}, {0.12f, 0.09f, 0.f}};
  vx::Material purple{{0.58f, 0.3f, 0.98f, 1.f}, {0.1f, 0.04f, 0.2f}};
};
// The renderers receive the addresses of these meshes and materials, so one set is built on first
// use and kept for the rest of the run.
const GiftParts& Parts() {
  static const GiftParts p;
  return p;
}

vx::GameObject& Piece(vx::Scene& s, vx::GameObject& parent, const char* name, const vx::Mesh& mesh,
                      const vx::Material& material, vx::Vec3 at, vx::Vec3 scale = vx::Vec3(1.f)) {
  vx::GameObject& o = s.CreateObject(name, &parent.transform());
  o.transform().SetLocalPosition(at);
  o.transform().SetLocalScale(scale);
  o.AddComponent<vx::MeshRenderer>(&mesh, &material);
  return o;
}

// A body the gift manager throws about: a trigger, so it pushes nothing, and heavy enough that
// the opening burst sends it off in an arc the eye can follow.
vx::Rigidbody& Body(vx::GameObject& o, vx::Vec3 size) {
  auto& c = o.AddComponent<vx::BoxCollider>();
  c.size = size;
  c.isTrigger = true;
  auto& rb = o.AddComponent<vx::Rigidbody>();
  rb.mass = 12.f;
  // The stage has no floor to hold the parts up; without gravity they rest where their mounts put
  // them.
  rb.useGravity = false;
  rb.startAsleep = false;
  return rb;
}

vx::ParticleEffect& Effect(vx::GameObject& parent, const char* name, vx::Vec3 at) {
  vx::GameObject& o = parent.scene().CreateObject(name, &parent.transform());
  o.transform().SetLocalPosition(at);
  auto& fx = o.AddComponent<vx::ParticleEffect>();
  // The stage goes on and off with the panel, so an effect that played on enable would fire at
  // every showing.
  fx.playOnEnable = false;
  fx.burst.groundY = kStage.y - 20.f;  // nothing to land on: they fall out of the picture
  return fx;
}

}  // namespace

// The panel must already have a parent, because the last step dereferences it. The manager and the
// view are given raw pointers to objects of this scene, so the scene has to outlive their use.
void BuildGiftStage(vx::Scene& s, GiftManager& gift, vx::ModelView& view, vx::GameObject& panel) {
  const GiftParts& p = Parts();
  vx::GameObject& stage = s.CreateObject("GiftStage");
  stage.transform().SetPosition(kStage);

  // Base and lid sit on mounts, since the gift manager moves each of them from its own origin.
  vx::GameObject& baseMount = s.CreateObject("BaseMount", &stage.transform());
  // Half the base's height of 0.9, so the box stands on the stage's origin.
  baseMount.transform().SetLocalPosition({0.f, 0.45f, 0.f});
  vx::GameObject& base = s.CreateObject("GiftDown", &baseMount.transform());
  Piece(s, base, "Wrap", p.base, p.wrap, vx::Vec3(0.f));
  // Each band is 0.02 larger than the base in height and along its run, so it stands 0.01 proud of
  // the faces; at equal size the surfaces would coincide and flicker.
  Piece(s, base, "BandX", p.band, p.ribbon, vx::Vec3(0.f), {0.22f, 0.92f, 1.22f});
  Piece(s, base, "BandZ", p.band, p.ribbon, vx::Vec3(0.f), {1.22f, 0.92f, 0.22f});
  gift.giftDownRb = &Body(base, {1.2f, 0.9f, 1.2f});

  vx::GameObject& lidMount = s.CreateObject("LidMount", &stage.transform());
  // The lid is 0.3 high, so centred at 1.05 it covers 0.9 to 1.2 and its underside meets the top
  // of the base.
  lidMount.transform().SetLocalPosition({0.f, 1.05f, 0.f});
  vx::GameObject& lid = s.CreateObject("GiftTop", &lidMount.transform());
  Piece(s, lid, "Wrap", p.lid, p.lidWrap, vx::Vec3(0.f));
  Piece(s, lid, "BandX", p.band, p.ribbon, vx::Vec3(0.f), {0.24f, 0.32f, 1.38f});
  Piece(s, lid, "BandZ", p.band, p.ribbon, vx::Vec3(0.f), {1.38f, 0.32f, 0.24f});
  vx::GameObject& bowL = Piece(s, lid, "BowL", p.bow, p.ribbon, {-0.17f, 0.3f, 0.f});
  bowL.transform().SetLocalEulerAngles({0.f, 0.f, 70.f});
  vx::GameObject& bowR = Piece(s, lid, "BowR", p.bow, p.ribbon, {0.17f, 0.3f, 0.f});
  bowR.transform().SetLocalEulerAngles({0.f, 0.f, -70.f});
  gift.giftTopRb = &Body(lid, {1.36f, 0.3f, 1.36f});

  // The holder bobs in screen units (about -66 to -14): a mount scaled to hundredths turns
  // them into a gentle rise out of the opened base.
  vx::GameObject& holderMount = s.CreateObject("GiftsMount", &stage.transform());
  // With the mount at 1.05, a holder height of -66 becomes -0.66 and puts the prize 0.39 above the
  // stage's origin, inside the base; -14 puts it at 0.91, level with the rim.
  holderMount.transform().SetLocalPosition({0.f, 1.05f, 0.f});
  holderMount.transform().SetLocalScale(vx::Vec3(0.01f));
  vx::GameObject& holder = s.CreateObject("Gifts", &holderMount.transform());
  auto& hc = holder.AddComponent<vx::BoxCollider>();
  hc.isTrigger = true;
  auto& hrb = holder.AddComponent<vx::Rigidbody>();
  // Kinematic, so the holder goes where it is moved and no force acts on it.
  hrb.isKinematic = true;
  hrb.useGravity = false;
  gift.giftsRb = &hrb;
  gift.GiftList.clear();
  for (int i = 0; i < 4; ++i) {
    // Bigger prizes, bigger boxes; the game always gives the last.
    const float k = 0.7f + 0.1f * static_cast<float>(i);
    // The factor 100 undoes the mount's 0.01 and leaves k as the real scale: the first prize is
    // 0.62 * 0.7 = 0.434 across, the last, with k = 1, the full 0.62.
    vx::GameObject& g = Piece(s, holder, "Gift", p.prize, p.purple, vx::Vec3(0.f), vx::Vec3(100.f * k));
    g.name = "Gift" + std::to_string(i);
    g.transform().SetLocalEulerAngles({0.f, 35.f, 0.f});
    // The prizes share one spot and would overlap if shown together, so they all start hidden.
    g.SetActive(false);
    gift.GiftList.push_back(&g);
  }

  vx::ParticleEffect& confetti = Effect(stage, "Konfeti", {0.f, 1.2f, 0.f});
  confetti.burst.count = 70;
  confetti.burst.speedMin = 2.5f;
  confetti.burst.speedMax = 6.f;
  confetti.burst.upward = 0.85f;
  confetti.burst.sizeMin = 0.05f;
  confetti.burst.sizeMax = 0.1f;
  confetti.burst.lifetime = 2.2f;
  confetti.burst.gravity = {0.f, -5.f, 0.f};
  confetti.burst.colors = {{1.f, 0.3f, 0.4f, 1.f}, {0.3f, 0.8f, 1.f, 1.f}, {1.f, 0.85f, 0.2f, 1.f},
                           {0.5f, 1.f, 0.4f, 1.f}, {0.8f, 0.45f, 1.f, 1.f}};
  gift.konfetiParticle = &confetti;

  vx::ParticleEffect& burst = Effect(stage, "GiftCollect", {0.f, 1.f, 0.f});
  burst.burst.count = 28;
  burst.burst.speedMin = 1.5f;
  burst.burst.speedMax = 3.5f;
  burst.burst.upward = 0.f;
  burst.burst.lifetime = 0.8f;
  burst.burst.gravity = {0.f, -1.f, 0.f};
  burst.burst.colors = {{1.f, 0.95f, 0.6f, 1.f}, {1.f, 0.8f, 0.25f, 1.f}};
  gift.giftCollectParticle = &burst;

  vx::ParticleEffect& shine = Effect(stage, "Shine", {0.f, 0.6f, 0.f});
  // Sparks that live 0.9 s, sent out every 0.35 s, keep two or three bursts of four in the air at
  // once. Their gravity points up, so they drift off the box.
  shine.repeatSeconds = 0.35f;
  shine.burst.count = 4;
  shine.burst.speedMin = 0.6f;
  shine.burst.speedMax = 1.4f;
  shine.burst.upward = 0.5f;
  shine.burst.sizeMin = 0.04f;
  shine.burst.sizeMax = 0.08f;
  shine.burst.lifetime = 0.9f;
  shine.burst.gravity = {0.f, 0.6f, 0.f};
  shine.burst.colors = {{1.f, 1.f, 0.8f, 1.f}, {1.f, 0.9f, 0.4f, 1.f}};
  gift.shineParticle = &shine;

  view.stage = &stage;
  view.cameraPosition = kStage + vx::Vec3(0.f, 2.5f, -5.3f);
  // The target is near the seam between base and lid. From about 5.5 units away, a 38 degree view
  // takes in roughly 3.8 units of height, which leaves room above the 1.2 high box.
  view.cameraTarget = kStage + vx::Vec3(0.f, 0.85f, 0.f);
  view.fovYDegrees = 38.f;

  KeepStageWithPanel(panel.transform().parent()->gameObject(), stage, panel);
}

}  // namespace vexa::assets::look
