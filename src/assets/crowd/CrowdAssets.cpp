/*
 * Builds the runner, shot and enemy shooter of the crowd out of meshes, colours and components
 * made in code. PlayerTemplate, BulletTemplate and EnemyTemplate return builder functions; running
 * one creates a root object in the given scene, hangs its children and components on it and
 * returns the root. Looks, materials and meshes sit in function-local statics, made on first use
 * and shared between the objects, so the pointers stored in components stay valid after a builder
 * returns. WireCrowd hands the runner and shot templates to the PlayerManager, while the shooter's
 * is fetched through EnemyTemplate.
 */
#include "assets/crowd/CrowdAssets.h"

#include <array>

#include "assets/crowd/CrowdPhysics.h"
#include "crowd/Bullet.h"
#include "crowd/Enemy.h"
#include "crowd/Player.h"
#include "crowd/PlayerManager.h"
#include "platform/render/components/Animator.h"
#include "platform/render/components/ParticleEffect.h"
#include "platform/render/components/Renderer.h"
#include "platform/render/scene/CharacterRig.h"

namespace vexa::assets {

namespace {

using glm::vec4;
using vx::Accessory;
using vx::CharacterLook;
using vx::CharacterPart;
using vx::PaletteSlot;

// The object name of a costume's character inside the runner, and whether it sits in "ExtraChars".
struct CostumeSlot {
  Costume costume;
  const char* objectName;
  // True hangs the character under "ExtraChars", which has its own animator and is turned as one;
  // false hangs it directly under the runner's root.
  bool inExtraChars;
};
// BuildRunner finds a character's look by the costume's value minus 1, not by its row here, and
// does so unchecked. Each costume listed must therefore have a value from 1 to 22.
constexpr std::array<CostumeSlot, 22> kSlots{{
    {Costume::Police, "Character_Male_Police", false},
    {Costume::BusinessMan_Shirt, "Character_BusinessMan_Shirt", false},
    {Costume::Male_Jacket, "Character_Male_Jacket", false},
    {Costume::BusinessMan_Suit, "Character_BusinessMan_Suit", false},
    {Costume::Biker, "Character_Biker", true},
    {Costume::FastFood, "Character_FastFoodGuy", true},
    {Costume::FireFighter, "Character_FireFighter", true},
    {Costume::GamerGirl, "Character_GamerGirl", true},
    {Costume::Gangster, "Character_Gangster", true},
    {Costume::GrandMa, "Character_Grandma", true},
    {Costume::GrandPa, "Character_Grandpa", true},
    {Costume::HipsterGuy, "Character_HipsterGuy", true},
    {Costume::Hobo, "Character_Hobo", true},
    {Costume::Hotdog, "Character_Hotdog", true},
    {Costume::FemalePolice, "Character_Female_Police", false},
    {Costume::Jock, "Character_Jock", true},
    {Costume::Paramedic, "Character_Paramedic", true},
    {Costume::PunkGirl, "Character_PunkGirl", true},
    {Costume::PunkGuy, "Character_PunkGuy", true},
    {Costume::RoadWorker, "Character_Roadworker", true},
    {Costume::ShopKeeper, "Character_ShopKeeper", true},
    {Costume::Tourist, "Character_Tourist", true},
}};

// Filled by position in Looks(), so the order of the fields matters. The trailing flags read
// glasses, backpack, beard: "true, false, true" gives glasses and a beard, "true, true" glasses
// and a backpack.
struct Outfit {
  vec4 hair, shirt, sleeve, pants, shoes;
  // Not owned: MakeLook stores the pointer in the look, so the mesh must live as long as the look.
  const vx::Mesh* hat;  // null: short hair only
  vec4 hatColor;
  bool glasses = false, backpack = false, beard = false;
};

// Fills the palette from the outfit, then adds accessories. Hair goes on unconditionally, and a
// beard takes the hair's colour, so changing that one colour changes both.
CharacterLook MakeLook(const Outfit& o, vec4 skin = {0.98f, 0.78f, 0.62f, 1.f}) {
  CharacterLook l;
  l[PaletteSlot::Skin] = skin;
  l[PaletteSlot::Hair] = o.hair;
  l[PaletteSlot::Shirt] = o.shirt;
  l[PaletteSlot::Sleeve] = o.sleeve;
  l[PaletteSlot::Pants] = o.pants;
  l[PaletteSlot::Shoes] = o.shoes;
  l.accessories.push_back({&vx::accessories::Hair(), nullptr, o.hair, CharacterPart::Head, glm::mat4(1.f)});
  // The hat joins the hair rather than replacing it. hatColor is read only here, so an outfit with
  // a null hat can leave it empty.
  if (o.hat) l.accessories.push_back({o.hat, nullptr, o.hatColor, CharacterPart::Head, glm::mat4(1.f)});
  if (o.glasses)
    l.accessories.push_back(
        {&vx::accessories::Glasses(), nullptr, {0.1f, 0.1f, 0.1f, 1.f}, CharacterPart::Head, glm::mat4(1.f)});
  if (o.beard)
    l.accessories.push_back(
        {&vx::accessories::Beard(), nullptr, o.hair, CharacterPart::Head, glm::mat4(1.f)});
  // The backpack hangs on the torso; the other accessories hang on the head.
  if (o.backpack)
    l.accessories.push_back({&vx::accessories::Backpack(),
                             nullptr,
                             {0.3f, 0.25f, 0.2f, 1.f},
                             CharacterPart::Torso,
                             glm::mat4(1.f)});
  return l;
}

// One look per costume, at index costume value minus 1. The array is filled once and never changes
// afterwards; renderers keep pointers into it.
const std::array<CharacterLook, 22>& Looks() {
  namespace a = vx::accessories;
  static const std::array<CharacterLook, 22> looks = [] {
    const vec4 brown{0.3f, 0.18f, 0.1f, 1.f}, black{0.08f, 0.08f, 0.09f, 1.f}, grey{0.7f, 0.7f, 0.72f, 1.f};
    const vec4 blond{0.9f, 0.78f, 0.4f, 1.f}, navy{0.1f, 0.15f, 0.4f, 1.f}, police{0.15f, 0.3f, 0.8f, 1.f};
    const vec4 white{0.95f, 0.95f, 0.95f, 1.f}, red{0.85f, 0.15f, 0.12f, 1.f}, jeans{0.2f, 0.3f, 0.55f, 1.f};
    const vec4 dark{0.12f, 0.12f, 0.14f, 1.f}, orange{1.f, 0.55f, 0.1f, 1.f}, pink{0.95f, 0.4f, 0.7f, 1.f};
    const vec4 green{0.2f, 0.6f, 0.3f, 1.f}, yellow{0.98f, 0.85f, 0.15f, 1.f}, purple{0.5f, 0.2f, 0.7f, 1.f};
    const vec4 khaki{0.75f, 0.68f, 0.48f, 1.f}, tan{0.65f, 0.5f, 0.35f, 1.f};
    std::array<CharacterLook, 22> l;
    // Index 0 belongs to the costume with value 1, and is also what CostumeLook returns for a
    // value out of range. A new costume needs a larger array here and in kSlots, and a new limit
    // in CostumeLook.
    l[0] = MakeLook({brown, police, police, navy, dark, &a::PoliceHat(), navy});
    l[1] = MakeLook({brown, white, white, navy, dark, nullptr, {}});
    l[2] = MakeLook({black, tan, tan, jeans, dark, nullptr, {}});
    l[3] = MakeLook({brown, dark, dark, dark, black, nullptr, {}, true});
    l[4] = MakeLook({black, black, black, jeans, dark, &a::Helmet(), black, false, false, true});
    l[5] = MakeLook({brown, red, yellow, dark, dark, &a::Cap(), red});
    l[6] = MakeLook({brown, yellow, yellow, yellow, dark, &a::Helmet(), red});
    l[7] = MakeLook({pink, purple, purple, dark, white, nullptr, {}, true});
    l[8] = MakeLook({black, dark, white, dark, black, &a::Hat(), black, true});
    l[9] = MakeLook({grey, pink, pink, purple, tan, nullptr, {}, true});
    l[10] = MakeLook({grey, khaki, khaki, tan, dark, &a::Hat(), tan, true, false, true});
    l[11] = MakeLook({brown, green, green, khaki, tan, &a::Cap(), green, true, false, true});
    l[12] = MakeLook({brown, tan, khaki, brown, dark, &a::Hat(), brown, false, false, true});
    l[13] = MakeLook({blond, red, red, yellow, white, &a::Cap(), yellow});
    l[14] = MakeLook({blond, police, police, navy, dark, &a::PoliceHat(), navy});
    l[15] = MakeLook({blond, red, white, dark, white, nullptr, {}});
    l[16] = MakeLook({brown, white, green, green, white, &a::Cap(), green});
    l[17] = MakeLook({pink, black, black, purple, black, nullptr, {}});
    l[18] = MakeLook({green, black, black, jeans, black, nullptr, {}, false, false, true});
    l[19] = MakeLook({brown, orange, orange, jeans, dark, &a::Helmet(), yellow});
    l[20] = MakeLook({brown, white, green, dark, dark, nullptr, {}, true});
    l[21] = MakeLook({blond, yellow, orange, khaki, tan, &a::Hat(), khaki, true, true});
    return l;
  }();
  return looks;
}

// A single look worn by every shooter BuildShooter makes. Its dark red shirt has the same colour
// as the shooter's death burst.
const CharacterLook& ShooterLook() {
  static const CharacterLook look = MakeLook({{0.1f, 0.1f, 0.1f, 1.f},
                                              {0.55f, 0.1f, 0.1f, 1.f},
                                              {0.2f, 0.2f, 0.2f, 1.f},
                                              {0.15f, 0.15f, 0.15f, 1.f},
                                              {0.05f, 0.05f, 0.05f, 1.f},
                                              &vx::accessories::Cap(),
                                              {0.1f, 0.1f, 0.1f, 1.f}});
  return look;
}

// The materials are shared by address, so changing one would change every object that uses it;
// Mats() hands them out as const for that reason.
struct Materials {
  vx::Material runnerHit{vec4(1.f, 0.25f, 0.2f, 1.f)};
  vx::Material friendlyShot{vec4(1.f, 0.85f, 0.2f, 1.f), glm::vec3(0.6f, 0.45f, 0.05f)};
  vx::Material enemyShot{vec4(1.f, 0.2f, 0.15f, 1.f), glm::vec3(0.7f, 0.1f, 0.05f)};
  vx::Material bonusShot{vec4(0.6f, 0.3f, 1.f, 1.f), glm::vec3(0.4f, 0.15f, 0.7f)};
  vx::Material gun{vec4(0.12f, 0.12f, 0.13f, 1.f)};
  vx::Material halo = [] {
    vx::Material m{vec4(1.f, 0.78f, 0.12f, 0.8f), glm::vec3(1.f, 0.75f, 0.15f)};
    m.unlit = true;
    m.doubleSided = true;
    m.fog = 0.5f;
    return m;
  }();
};
const Materials& Mats() {
  static const Materials m;
  return m;
}

// With the shot's scale of 10, the box of 0.012 x 0.012 x 0.045 comes out at 0.12 x 0.12 x 0.45 in
// the world.
const vx::Mesh& ShotMesh() {
  // Modelled at a tenth of its size: the shot object is scaled by 10 (enemy shots are set to 10).
  static const vx::Mesh m = vx::meshes::Box({0.012f, 0.012f, 0.045f});
  return m;
}
// Two flat rings with a gap between radius 0.72 and 0.78, both raised 0.04 so that they do not lie
// in the same plane as the ground at the runner's feet.
const vx::Mesh& HaloMesh() {
  static const vx::Mesh m = [] {
    vx::Mesh h;
    h.Append(vx::meshes::Ring(0.42f, 0.72f, 20), glm::translate(glm::mat4(1.f), {0.f, 0.04f, 0.f}));
    h.Append(vx::meshes::Ring(0.78f, 0.86f, 20), glm::translate(glm::mat4(1.f), {0.f, 0.04f, 0.f}));
    return h;
  }();
  return m;
}
const vx::Mesh& GunMesh() {
  // A rifle held forward: stock, body with a magazine, and a long barrel out past the muzzle.
  static const vx::Mesh m = [] {
    namespace ms = vx::meshes;
    // Offsets are in the gun's own space, with +z pointing forward: the stock sits at -0.3, the
    // barrel at 0.38.
    auto at = [](float x, float y, float z) { return glm::translate(glm::mat4(1.f), {x, y, z}); };
    vx::Mesh g;
    g.Append(ms::Box({0.1f, 0.14f, 0.42f}), at(0.f, 0.f, 0.f));
    g.Append(ms::Box({0.08f, 0.12f, 0.22f}, vec4(0.55f, 0.36f, 0.2f, 1.f)), at(0.f, -0.03f, -0.3f));
    g.Append(ms::Box({0.07f, 0.16f, 0.08f}), at(0.f, -0.13f, 0.06f));
    g.Append(ms::Box({0.045f, 0.045f, 0.36f}), at(0.f, 0.03f, 0.38f));
    return g;
  }();
  return m;
}

// The burst starts 0.9 up, the middle of a runner 1.8 tall, and mixes the given colour with white.
vx::BurstSettings DeathBurst(vec4 main) {
  vx::BurstSettings b;
  b.origin = {0.f, 0.9f, 0.f};
  b.count = 14;
  b.colors = {main, vec4(1.f, 1.f, 1.f, 1.f)};
  return b;
}

// Yaws the visible character so that it faces where the behaviour means it to: running runners
// and shooters are turned -45 degrees by the game, which their poses do not undo.
class FacingFix : public vx::Behaviour {
 public:
  Player* player = nullptr;
  std::vector<vx::Transform*> visuals;
  // The yaw last written to the visuals. It starts at 0, so a runner that begins turned gets its
  // 45 degrees on the first Update.
  float lastYaw = 0.f;
  // Picks 45 degrees while the player is Running or Joining, or when no player is set, and 0 in
  // other states. The transforms are written only when that choice changes, so a rotation set on a
  // visual elsewhere stays until then.
  void Update() override {
    const bool turned =
        !player || player->status == PlayerStatus::Running || player->status == PlayerStatus::Joining;
    const float yaw = turned ? 45.f : 0.f;
    if (yaw == lastYaw) return;
    lastYaw = yaw;
    for (vx::Transform* t : visuals) t->SetLocalEulerAngles({0.f, yaw, 0.f});
  }
};

// The child is switched on or off before the caller adds components, so those of an inactive child
// are added while it is hidden.
vx::GameObject& Child(vx::Scene& s, vx::GameObject& parent, const char* name, bool active = true) {
  vx::GameObject& o = s.CreateObject(name, &parent.transform());
  o.SetActive(active);
  return o;
}

// The runner's animation graph: a freed prisoner leaves the trapped state running, as the
// crowd it joins does, though nothing sets "isRunning" on it.
const std::vector<vx::AnimatorTransition>& RunnerGraph() {
  // Each row reads: state left, flag, value the flag must have, state entered. An empty first
  // field ties the row to no particular state, so only the third row depends on being in
  // "Trapped".
  static const std::vector<vx::AnimatorTransition> graph{
      {"", "isDancing", true, "Dance"},
      {"", "isTrapped", true, "Trapped"},
      {"Trapped", "isTrapped", false, "Run"},
      {"", "isRunning", true, "Run"},
  };
  return graph;
}

// Assembles the runner: root with animator, Player and physics, then the costume characters and
// the two effects. All characters start inactive, so a fresh runner shows no body until one is
// switched on.
vx::GameObject* BuildRunner(vx::Scene& s) {
  vx::GameObject& root = s.CreateObject("Police");
  root.tag = "Player";
  auto& anim = root.AddComponent<vx::Animator>();
  anim.transitions = RunnerGraph();
  auto& player = root.AddComponent<Player>();
  player.dmgMat = &Mats().runnerHit;
  player.normalMat = nullptr;  // the character's own palette
  AddRunnerPhysics(root);

  auto& fix = root.AddComponent<FacingFix>();
  fix.player = &player;
  vx::GameObject& extra = Child(s, root, "ExtraChars");
  auto& anim2 = extra.AddComponent<vx::Animator>();
  // Both animators get the same graph, because characters under "ExtraChars" are animated apart
  // from those under the root. Player receives this second one as animator2.
  anim2.transitions = RunnerGraph();
  player.animator2 = &anim2;
  fix.visuals.push_back(&extra.transform());

  for (const CostumeSlot& slot : kSlots) {
    vx::GameObject& c = Child(s, slot.inExtraChars ? extra : root, slot.objectName, false);
    auto& cr = c.AddComponent<vx::CharacterRenderer>();
    cr.look = &Looks()[static_cast<std::size_t>(slot.costume) - 1];
    cr.castsShadow = true;
    // Characters in "ExtraChars" already turn with their parent, which was added above. Listing
    // them too would turn them twice, 90 degrees instead of 45.
    if (!slot.inExtraChars) fix.visuals.push_back(&c.transform());
  }

  vx::GameObject& fx = Child(s, root, "DestroyFX", false);
  fx.AddComponent<vx::ParticleEffect>().burst = DeathBurst({0.15f, 0.3f, 0.8f, 1.f});

  vx::GameObject& divine = Child(s, root, "Divine_FX", false);
  auto& aura = divine.AddComponent<vx::ParticleEffect>();
  aura.burst.origin = {0.f, 0.2f, 0.f};
  aura.burst.count = 3;
  aura.burst.speedMin = 0.5f;
  aura.burst.speedMax = 1.2f;
  aura.burst.upward = 1.f;
  // Positive y, so the sparks speed up upwards instead of falling.
  aura.burst.gravity = {0.f, 1.5f, 0.f};
  aura.burst.lifetime = 0.7f;
  aura.burst.colors = {vec4(1.f, 0.9f, 0.3f, 1.f), vec4(1.f, 1.f, 0.8f, 1.f)};
  aura.burst.count = 4;
  aura.burst.sizeMin = 0.09f;
  aura.burst.sizeMax = 0.16f;
  // Shorter than the 0.7 s lifetime, so bursts overlap and the aura has no gaps.
  aura.repeatSeconds = 0.2f;
  // A glowing halo on the ground round the runner's feet.
  divine.AddComponent<vx::MeshRenderer>(nullptr, &Mats().halo).makeMesh = &HaloMesh;
  return &root;
}

// The shot starts out friendly, in both its material and the layer AddShotPhysics sets. Bullet
// also receives the enemy and bonus materials and both layers, so one template serves either side.
vx::GameObject* BuildShot(vx::Scene& s) {
  vx::GameObject& root = s.CreateObject("Bullet");
  root.tag = "Bullet";
  // ShotMesh and the collider radius in AddShotPhysics are both sized for this scale; change the
  // three together.
  root.transform().SetLocalScale(vx::Vec3(10.f));
  root.AddComponent<vx::MeshRenderer>(nullptr, &Mats().friendlyShot).makeMesh = &ShotMesh;
  auto& b = root.AddComponent<Bullet>();
  b.enemyBulletMat = &Mats().enemyShot;
  b.bonusBulletMat = &Mats().bonusShot;
  b.friendlyLayer = FriendlyShotLayer();
  b.enemyLayer = EnemyShotLayer();
  AddShotPhysics(root);
  return &root;
}

vx::GameObject* BuildShooter(vx::Scene& s) {
  vx::GameObject& root = s.CreateObject("Enemy");
  root.AddComponent<vx::Animator>();
  auto& enemy = root.AddComponent<Enemy>();

  // The shooter is turned -45 degrees off its target; the body turns back so it faces the crowd.
  vx::GameObject& body = Child(s, root, "Body");
  // A fixed turn, unlike the runner's FacingFix. The gun and muzzle are children of the body and
  // turn with it.
  body.transform().SetLocalEulerAngles({0.f, 45.f, 0.f});
  auto& cr = body.AddComponent<vx::CharacterRenderer>();
  cr.look = &ShooterLook();
  cr.castsShadow = true;

  vx::GameObject& gun = Child(s, body, "Gun");
  gun.transform().SetLocalPosition({0.22f, 1.25f, 0.35f});
  gun.AddComponent<vx::MeshRenderer>(nullptr, &Mats().gun).makeMesh = &GunMesh;
  enemy.gun = &gun;
  // Not under the gun: the muzzle stays put when the gun is lowered.
  vx::GameObject& hole = Child(s, body, "BulletHole");
  // Same x and y as the gun but 0.25 further forward, so shots leave along the barrel's side of
  // the body.
  hole.transform().SetLocalPosition({0.22f, 1.25f, 0.6f});

  vx::GameObject& fx = Child(s, root, "DestroyFX", false);
  fx.AddComponent<vx::ParticleEffect>().burst = DeathBurst({0.55f, 0.1f, 0.1f, 1.f});
  return &root;
}

}  // namespace

const vx::CharacterLook& CostumeLook(Costume c) {
  // Costume values count from 1. Value 22 gives index 21, the last look; 0 or 23 falls back to
  // index 0.
  const int i = static_cast<int>(c) - 1;
  return Looks()[static_cast<std::size_t>(i >= 0 && i < 22 ? i : 0)];
}

// These return the builder itself; no object is created until the template is run with a scene.
vx::Template PlayerTemplate() { return BuildRunner; }
vx::Template BulletTemplate() { return BuildShot; }
vx::Template EnemyTemplate() { return BuildShooter; }

void WireCrowd(PlayerManager& players) {
  players.playerTemplate = PlayerTemplate();
  players.bulletTemplate = BulletTemplate();
}

}  // namespace vexa::assets
