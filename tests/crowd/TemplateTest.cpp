// The crowd's templates as the behaviours rely on them: names, tags, bodies, controllers, and
// every costume dressing the real runner.
#include "platform/storage/PrefStore.h"
#include "CrowdFixture.h"
#include "assets/crowd/CrowdAssets.h"
#include "crowd/Bullet.h"
#include "crowd/Enemy.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/components/Renderer.h"
#include "screens/CostumeManager.h"

namespace vexa::test {
namespace {

using CrowdTemplates = CrowdFixture;

// The character object of a costume inside a runner, as the costume table places it.
vx::Transform* Character(Player& p, int id) {
  const auto path = CostumeManager::CharacterOf(id);
  vx::Transform* root = path.extra ? p.transform().Find("ExtraChars") : &p.transform();
  return root ? root->Find(path.name) : nullptr;
}

TEST_F(CrowdTemplates, RunnerCarriesWhatTheBehavioursLookUp) {
  vx::GameObject* obj = scene().Instantiate(pm().playerTemplate, vx::Vec3(0.f, 0.f, 40.f));
  ASSERT_NE(obj, nullptr);
  Player& p = *obj->GetComponent<Player>();
  EXPECT_EQ(obj->tag, "Player");
  ASSERT_NE(p.rb, nullptr);
  EXPECT_FALSE(p.rb->isKinematic);  // running runners are not kinematic
  auto* col = obj->GetComponent<vx::Collider>();
  ASSERT_NE(col, nullptr);
  EXPECT_FALSE(col->isTrigger);  // hits arrive as physical collisions
  ASSERT_NE(p.animator, nullptr);
  ASSERT_NE(p.animator2, nullptr);
  EXPECT_NE(p.animator, p.animator2);
  EXPECT_EQ(p.health, 1.f);
  for (const char* name : {"DestroyFX", "Divine_FX"}) {
    vx::Transform* t = p.transform().Find(name);
    ASSERT_NE(t, nullptr) << name;
    EXPECT_FALSE(t->gameObject().activeSelf()) << name;
  }
}

TEST_F(CrowdTemplates, ShotAndShooterCarryWhatTheBehavioursLookUp) {
  vx::GameObject* shot = scene().Instantiate(pm().bulletTemplate, vx::Vec3(0.f, 40.f, 0.f));
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->tag, "Bullet");
  EXPECT_NE(shot->GetComponent<Bullet>(), nullptr);
  EXPECT_NE(shot->GetComponent<vx::MeshRenderer>(), nullptr);
  EXPECT_NE(shot->GetComponent<vx::Collider>(), nullptr);

  vx::GameObject* e = scene().Instantiate(assets::EnemyTemplate(), vx::Vec3(0.f, 0.f, 90.f));
  ASSERT_NE(e, nullptr);
  Enemy& enemy = *e->GetComponent<Enemy>();
  ASSERT_NE(enemy.bulletHole, nullptr);
  EXPECT_EQ(enemy.bulletHole->gameObject().name, "BulletHole");
  ASSERT_NE(enemy.gun, nullptr);
  EXPECT_TRUE(enemy.gun->activeSelf());
  EXPECT_NE(enemy.animator, nullptr);
  vx::Transform* fx = e->transform().Find("DestroyFX");
  ASSERT_NE(fx, nullptr);
  EXPECT_FALSE(fx->gameObject().activeSelf());
}

// Every costume, on crowd runners and prisoners alike: exactly its character shows and is the one
// the damage flash paints; a costume outside the table shows none.
TEST_F(CrowdTemplates, EveryCostumeDressesCrowdRunnersAndPrisoners) {
  CostumeManager& costumes = *gm().costumeManager;
  for (int id = 0; id <= 23; ++id) {
    SCOPED_TRACE(id);
    if (id >= 2 && id <= 22) app->prefs().SetString(CostumeManager::StatusKey(id), "True");
    costumes.SetCostumeID(id);
    Reset(2);
    Player* prisoner = pm().SpawnTrapped({0.f, 0.f, 30.f});
    ASSERT_NE(prisoner, nullptr);
    for (Player* p : {&runner(0), prisoner}) {
      int shown = 0;
      for (int other = 1; other <= 22; ++other) {
        vx::Transform* c = Character(*p, other);
        ASSERT_NE(c, nullptr) << CostumeManager::CharacterOf(other).name;
        ASSERT_NE(c->gameObject().GetComponent<vx::CharacterRenderer>(), nullptr);
        shown += c->gameObject().activeSelf();
      }
      EXPECT_EQ(shown, 1) << "every runner wears something";
      const int worn = id >= 1 && id <= 22 ? id : 1;  // no such costume: the police uniform
      EXPECT_EQ(p->renderer, Character(*p, worn)->gameObject().GetComponent<vx::CharacterRenderer>());
      EXPECT_TRUE(Character(*p, worn)->gameObject().activeSelf());
    }
  }
}

}  // namespace
}  // namespace vexa::test
