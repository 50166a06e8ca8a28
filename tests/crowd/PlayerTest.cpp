// One runner: firing, the prisoner's drop and walk, hits and death, and the costume it wears.
#include <cmath>
#include <string_view>

#include "CrowdFixture.h"
#include "crowd/Bullet.h"
#include "game/DataManager.h"
#include "platform/physics/Collider.h"
#include "platform/render/components/Renderer.h"
#include "platform/storage/PrefStore.h"
#include "screens/CostumeManager.h"

namespace vexa::test {
namespace {

// The character object of a costume inside a runner, as the costume table places it.
vx::Transform* Character(Player& p, int id) {
  const auto path = CostumeManager::CharacterOf(id);
  vx::Transform* root = path.extra ? p.transform().Find("ExtraChars") : &p.transform();
  return root ? root->Find(path.name) : nullptr;
}

class RunnerTest : public CrowdFixture {
 protected:
  int LiveShots() {
    int n = 0;
    for (vx::Transform* t : pm().BulletsContainer()->children())
      if (t->gameObject().activeSelf()) ++n;
    return n;
  }
  // A contact as the physics world delivers it.
  static vx::Collision Touch(vx::GameObject& other) {
    vx::Collision c;
    c.gameObject = &other;
    c.collider = other.GetComponent<vx::Collider>();
    return c;
  }
  vx::GameObject& MakeTagged(const char* tag) {
    vx::GameObject& o = scene().CreateObject(tag);
    o.tag = tag;
    return o;
  }
};

TEST_F(RunnerTest, RunnerFiresOnItsFirstStepThenAtTheFireRateInterval) {
  Reset(2);
  gm().Play();
  Steps(1);
  EXPECT_EQ(LiveShots(), 1);
  const float interval = lm().FireRateLevelInterval();
  EXPECT_NEAR(runner(0).lastFireTimer, interval, 1e-6f);
  // The next shot comes once the timer has run down, counted in physics steps.
  const int steps = static_cast<int>(std::ceil(interval / dt() - 1e-4f));
  Steps(steps - 1);
  EXPECT_EQ(pm().BulletsContainer()->childCount(), 1u);
  Steps(1);
  EXPECT_EQ(pm().BulletsContainer()->childCount(), 2u);
  // The shot left from the runner's muzzle, unrotated, and flies straight down the road.
  vx::Transform& shot = *pm().BulletsContainer()->GetChild(0);
  EXPECT_NEAR(shot.position().x, runner(0).transform().position().x - 0.2f, 1e-4f);
  EXPECT_NEAR(shot.position().y, 1.f, 1e-4f);
  EXPECT_EQ(shot.rotation(), vx::Identity());
}

TEST_F(RunnerTest, BonusLevelFiresEveryFifteenHundredthsWhateverTheUpgrade) {
  Reset(3);
  gm().Play();
  Steps(1);
  EXPECT_NEAR(runner(0).lastFireTimer, 0.15f, 1e-6f);
  Steps(8);  // 0.16 s: one more shot
  EXPECT_EQ(pm().BulletsContainer()->childCount(), 2u);
}

TEST_F(RunnerTest, WithoutAutoFireOnlyAHeldPointerFires) {
  gm().dataManager->SetInt("rc_af", 0);
  Reset(2, 3);
  gm().Play();
  Steps(30);
  EXPECT_EQ(pm().BulletsContainer()->childCount(), 0u);
  // Without a press the timer only counts down from 0.03 and starts over.
  for (Player* p : pm().controlledPlayersList) {
    EXPECT_GT(p->lastFireTimer, 0.f);
    EXPECT_LE(p->lastFireTimer, 0.03f);
  }
  // A touch anywhere: every running runner fires within 0.03 s plus one step.
  scene().input().SetPointer({540.f, 1500.f}, true);
  const int within = static_cast<int>(std::ceil(0.03f / dt())) + 1;
  Steps(within);
  EXPECT_EQ(pm().BulletsContainer()->childCount(), 3u);
}

TEST_F(RunnerTest, FreedPrisonerFallsAtSixJoinsAtTwelveAndKeepsItsPlace) {
  Reset(2);
  gm().Play();
  Steps(1);
  Player* p = pm().SpawnTrapped({3.f, 0.f, 12.f});
  EXPECT_EQ(p->animator->state, "Trapped");
  p->status = PlayerStatus::Falling;
  Steps(1);
  EXPECT_EQ(p->transform().parent(), pm().PolicesContainer());
  EXPECT_NEAR(p->transform().position().y, 2.15f - 6.f * dt(), 1e-4f);
  // From 2.15 it lands after ceil(2.15 / 0.12) = 18 steps, at exactly 0.
  Steps(17);
  EXPECT_EQ(p->status, PlayerStatus::Joining);
  EXPECT_EQ(p->transform().position().y, 0.f);
  EXPECT_FALSE(p->animator->GetBool("isTrapped"));
  EXPECT_FALSE(second(*p).GetBool("isTrapped"));
  // The graph takes a landed prisoner from the trapped pose to the run, though "isRunning" stays off.
  EXPECT_FALSE(p->animator->GetBool("isRunning"));
  EXPECT_EQ(p->animator->state, "Run");
  EXPECT_EQ(second(*p).state, "Run");
  EXPECT_EQ(pm().controlledPlayersList.size(), 1u);

  const vx::Vec3 before = p->transform().position();
  Steps(1);
  const vx::Vec3 centre = pm().playersCenterPoint;
  const float moved = glm::length(p->transform().position() - before);
  EXPECT_NEAR(moved, 12.f * dt(), 1e-3f);
  int guard = 0;
  while (p->status == PlayerStatus::Joining && guard++ < 500) Steps(1);
  ASSERT_EQ(p->status, PlayerStatus::Running);
  ASSERT_EQ(pm().controlledPlayersList.back(), p);
  const vx::Vec3 margin = p->positionMarginToCenter;
  EXPECT_LT(glm::length(margin), 1.f);
  EXPECT_NEAR(std::fmod(p->transform().eulerAngles().y + 360.f, 360.f), 315.f, 1e-2f);
  Steps(40);
  EXPECT_NEAR(glm::length(p->transform().position() - (pm().playersCenterPoint + margin)), 0.f, 1e-4f);
  (void)centre;
}

TEST_F(RunnerTest, PrisonerStaysOnItsBinUntilFreedAndOneFallingAfterALossClearsAgain) {
  Reset(2);
  gm().Play();
  Player* p = pm().SpawnTrapped({-2.f, 0.f, 14.f});
  pm().playersCenterPoint.x = 3.f;
  Steps(20);
  // Trapped: not in the crowd and not following the centre.
  EXPECT_EQ(p->transform().position(), vx::Vec3(-2.f, 2.15f, 14.f));
  EXPECT_EQ(pm().controlledPlayersList.size(), 1u);

  // Freed just as the level is lost: the loss has already cleared the containers once.
  p->status = PlayerStatus::Falling;
  runner(0).TakeDamage(Player::kGateDamage, DamageCause::Gate);
  gm().Lose();
  ASSERT_EQ(pm().PolicesContainer()->childCount(), 0u);
  // A shot left in the container after the loss: the prisoner's next falling step puts it under
  // "Polices" and clears both containers again, the prisoner included.
  vx::GameObject* shot = scene().Instantiate(pm().bulletTemplate, {0.f, 40.f, 0.f});
  shot->transform().SetParent(pm().BulletsContainer(), true);
  Steps(1);
  EXPECT_EQ(pm().BulletsContainer()->childCount(), 0u);
  EXPECT_EQ(pm().PolicesContainer()->childCount(), 0u);
}

TEST_F(RunnerTest, TrapKillsInEveryStateAndTheLastDeathLosesInTheSameHandling) {
  Reset(2, 2);
  vx::GameObject& trap = MakeTagged("Trap");
  Player* prisoner = pm().SpawnTrapped({0.f, 0.f, 30.f});
  prisoner->OnCollisionEnter(Touch(trap));
  EXPECT_FALSE(prisoner->gameObject().activeSelf());
  EXPECT_EQ(gm().status, GameStatus::Waiting);  // the crowd is still there

  runner(1).OnCollisionEnter(Touch(trap));  // an idle runner
  EXPECT_EQ(pm().controlledPlayersList.size(), 1u);
  gm().Play();
  // The loss clears the crowd container at once outside a frame, so nothing of the runner is
  // looked at afterwards.
  runner(0).OnCollisionEnter(Touch(trap));
  EXPECT_TRUE(pm().controlledPlayersList.empty());
  EXPECT_EQ(gm().status, GameStatus::Lose);
}

TEST_F(RunnerTest, LastRunnerKilledByAShotOrATrapLosesInThatCollision) {
  for (const char* cause : {"Bullet", "Trap"}) {
    SCOPED_TRACE(cause);
    Reset(2);
    gm().Play();
    vx::GameObject* other = nullptr;
    if (std::string_view(cause) == "Bullet") {
      other = scene().Instantiate(pm().bulletTemplate, {0.f, 40.f, 20.f});
      other->GetComponent<Bullet>()->type = BulletType::Enemy;
    } else {
      other = &MakeTagged("Trap");
    }
    runner(0).OnCollisionEnter(Touch(*other));
    EXPECT_TRUE(pm().controlledPlayersList.empty());
    EXPECT_EQ(gm().status, GameStatus::Lose);
  }
}

TEST_F(RunnerTest, EnemyShotsOnlyHurtRunningRunnersAndAreSpentOnThem) {
  Reset(2, 2);
  auto enemyShot = [&]() -> vx::GameObject& {
    vx::GameObject* s = scene().Instantiate(pm().bulletTemplate, {0.f, 1.f, 20.f});
    s->GetComponent<Bullet>()->type = BulletType::Enemy;
    return *s;
  };
  // Idle runners let it pass, and it is not used up.
  vx::GameObject& first = enemyShot();
  runner(0).OnCollisionEnter(Touch(first));
  EXPECT_TRUE(first.activeSelf());
  EXPECT_EQ(pm().controlledPlayersList.size(), 2u);
  // Friendly shots never hurt.
  gm().Play();
  vx::GameObject* friendly = scene().Instantiate(pm().bulletTemplate, {0.f, 1.f, 20.f});
  runner(0).OnCollisionEnter(Touch(*friendly));
  EXPECT_TRUE(friendly->activeSelf());
  EXPECT_EQ(pm().controlledPlayersList.size(), 2u);

  Player& hit = runner(0);
  hit.OnCollisionEnter(Touch(first));
  EXPECT_FALSE(first.activeSelf());
  EXPECT_FALSE(hit.gameObject().activeSelf());
  EXPECT_EQ(pm().controlledPlayersList.size(), 1u);
  EXPECT_EQ(gm().status, GameStatus::Playing);
  // Death leaves the effect behind, playing where the runner fell.
  EXPECT_EQ(hit.transform().Find("DestroyFX"), nullptr);
}

TEST_F(RunnerTest, DamageToADeadRunnerIsIgnoredAndSmallHitsOnlyFlash) {
  Reset(2, 2);
  Player& p = runner(0);
  p.health = 3.f;
  // The flash lasts 0.05 s of real time: a slowed game must not stretch it.
  scene().time().timeScale = 0.1f;
  p.TakeDamage(1, DamageCause::Box);
  EXPECT_EQ(p.health, 2.f);
  EXPECT_STREQ(p.lastHitBy, "box");
  EXPECT_EQ(p.renderer->material, p.dmgMat);
  app->RunForRealtime(0.03);
  EXPECT_EQ(p.renderer->material, p.dmgMat);
  app->RunForRealtime(0.04);
  EXPECT_EQ(p.renderer->material, p.normalMat);
  p.TakeDamage(5, DamageCause::Trap);
  EXPECT_FALSE(p.gameObject().activeSelf());
  EXPECT_STREQ(p.lastHitBy, "trap");
  p.TakeDamage(5, DamageCause::Gate);
  EXPECT_EQ(p.health, -3.f);
  EXPECT_STREQ(p.lastHitBy, "trap");  // the dead are not hit again
  EXPECT_EQ(pm().controlledPlayersList.size(), 1u);
}

// Every costume, on crowd runners and prisoners alike: exactly its character shows and is the one
// the damage flash paints; a costume outside the table shows none.
TEST_F(RunnerTest, EveryCostumeDressesCrowdRunnersAndPrisoners) {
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
