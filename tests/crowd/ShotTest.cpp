// Shots in flight and the enemy shooters that fire them.
#include <cmath>

#include "CrowdFixture.h"
#include "assets/crowd/CrowdAssets.h"
#include "crowd/Bullet.h"
#include "crowd/Enemy.h"
#include "platform/render/components/Renderer.h"
#include "track/GroundManager.h"

namespace vexa::test {
namespace {

class ShotTest : public CrowdFixture {
 protected:
  Bullet& Fire(BulletType type, vx::Vec3 at) {
    vx::GameObject* s = scene().Instantiate(pm().bulletTemplate, vx::Vec3(0.f));
    s->transform().SetPosition(at);
    s->transform().SetParent(pm().BulletsContainer(), true);
    auto* b = s->GetComponent<Bullet>();
    b->Init(type);
    return *b;
  }
  // Steps until the shot switches off; the distance it covered and the steps it took.
  std::pair<float, int> Fly(Bullet& b) {
    const vx::Vec3 start = b.transform().position();
    int steps = 0;
    while (b.gameObject().activeSelf() && steps < 1000) {
      Steps(1);
      ++steps;
    }
    return {glm::length(b.transform().position() - start), steps};
  }
  // Enemy shots fired so far (the crowd's own shots share the container).
  std::vector<Bullet*> EnemyShots() {
    std::vector<Bullet*> out;
    for (vx::Transform* t : pm().BulletsContainer()->children())
      if (auto* b = t->gameObject().GetComponent<Bullet>(); b && b->type == BulletType::Enemy)
        out.push_back(b);
    return out;
  }
  Enemy& Shooter(vx::Vec3 at) {
    vx::GameObject* e = scene().Instantiate(assets::EnemyTemplate(), at);
    return *e->GetComponent<Enemy>();
  }
};

TEST_F(ShotTest, FriendlyShotsExpireAfterTwentyUnitsOrFifteenOnBonusLevels) {
  struct Case {
    int level;
    float range;
  };
  for (Case c : {Case{2, 20.f}, Case{3, 15.f}}) {
    Reset(c.level);
    // High above the road, where nothing stops it.
    Bullet& b = Fire(BulletType::Friendly, {0.f, 40.f, 100.f});
    const auto [dist, steps] = Fly(b);
    EXPECT_NEAR(dist, c.range, 22.f * dt() + 1e-3f) << "level " << c.level;
    EXPECT_GE(b.distanceTravelled, c.range);
    EXPECT_EQ(steps, static_cast<int>(std::ceil(c.range / (22.f * dt()) - 1e-4f)));
    EXPECT_EQ(b.transform().position().x, 0.f);
    // Expired shots stay under their container, switched off.
    EXPECT_EQ(b.transform().parent(), pm().BulletsContainer());
  }
}

TEST_F(ShotTest, SpentShotsFlyAgainAsFreshCrowdShots) {
  Reset(2);
  // An enemy shot, spent: the next shot taken is the same object, back to a crowd shot.
  Bullet& enemy = Fire(BulletType::Enemy, {0.f, 3.f, 10.f});
  vx::GameObject& spent = enemy.gameObject();
  const vx::Material* enemyLook = spent.GetComponent<vx::MeshRenderer>()->material;
  Fly(enemy);
  ASSERT_FALSE(spent.activeSelf());
  vx::GameObject* again = pm().TakeShot({1.f, 2.f, 3.f});
  ASSERT_EQ(again, &spent);
  auto& b = *again->GetComponent<Bullet>();
  b.Init(BulletType::Friendly);
  EXPECT_TRUE(again->activeSelf());
  EXPECT_EQ(b.type, BulletType::Friendly);
  EXPECT_EQ(b.distanceTravelled, 0.f);
  EXPECT_EQ(again->layer, b.friendlyLayer);
  EXPECT_NE(again->GetComponent<vx::MeshRenderer>()->material, enemyLook);
  EXPECT_EQ(again->transform().position(), vx::Vec3(1.f, 2.f, 3.f));
  EXPECT_EQ(again->transform().rotation(), vx::Identity());
  // It flies its whole range again, and a stream of shots keeps reusing the few spent ones.
  EXPECT_NEAR(Fly(b).first, 20.f, 22.f * dt() + 1e-3f);
  const std::size_t kept = pm().BulletsContainer()->childCount();
  for (int i = 0; i < 50; ++i) Fly(*pm().TakeShot({0.f, 40.f, 100.f})->GetComponent<Bullet>());
  EXPECT_EQ(pm().BulletsContainer()->childCount(), kept);
  // Once the level's shots are cleared away, none of them is handed out again.
  gm().groundManager->ClearActiveElements(true);
  vx::GameObject* fresh = pm().TakeShot({0.f, 40.f, 100.f});
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(pm().BulletsContainer()->childCount(), 1u);
  EXPECT_TRUE(fresh->activeSelf());
}

TEST_F(ShotTest, EnemyShotAimedDownStaysAtItsHeightAndCoversLessGround) {
  Reset(2);
  pm().playersCenterPoint = {0.f, 0.f, 0.f};
  Bullet& b = Fire(BulletType::Enemy, {0.f, 3.f, 10.f});
  EXPECT_EQ(b.bulletSpeed, lm().EnemyBulletSpeed());
  EXPECT_EQ(b.transform().lossyScale(), vx::Vec3(1.f) * b.transform().lossyScale().x);
  const float pitch = std::atan2(3.f, 10.f);
  const auto [dist, steps] = Fly(b);
  EXPECT_NEAR(b.transform().position().y, 3.f, 1e-4f);
  EXPECT_NEAR(dist, 30.f * std::cos(pitch), b.bulletSpeed * dt() + 1e-3f);
  EXPECT_LT(dist, 29.f);
  (void)steps;
}

TEST_F(ShotTest, EnemyAimLeadsTheCrowdMoreOnLaterLevels) {
  struct Case {
    int level;
    int minLead, maxLead;
  };
  const Case cases[] = {{1, 0, 0},   {7, 0, 0},   {8, 0, 10},  {11, 0, 10}, {12, 3, 10},
                        {16, 3, 10}, {17, 6, 10}, {21, 6, 10}, {22, 8, 10}, {60, 8, 10}};
  for (const Case& c : cases) {
    Reset(c.level);
    pm().playersCenterPoint = {1.f, 0.f, 50.f};
    int lo = 99, hi = -99;
    for (int i = 0; i < 200; ++i) {
      Bullet& b = Fire(BulletType::Enemy, {-1.f, 2.f, 80.f});
      const vx::Vec3 d = b.transform().forward();
      // Where the aim line meets the road: that is the aim point.
      const float s = -2.f / d.y;
      const vx::Vec3 hit = b.transform().position() + d * s;
      EXPECT_NEAR(hit.x, 1.f, 1e-2f);
      const int lead = static_cast<int>(std::lround(hit.z - 50.f));
      EXPECT_NEAR(hit.z - 50.f, static_cast<float>(lead), 2e-2f);
      lo = std::min(lo, lead);
      hi = std::max(hi, lead);
      b.gameObject().SetActive(false);
    }
    EXPECT_EQ(lo, c.minLead) << "level " << c.level;
    EXPECT_EQ(hi, c.maxLead) << "level " << c.level;
  }
}

TEST_F(ShotTest, ShooterWaitsForPlayThenFiresBetweenSevenAndAHalfAndTwentyFive) {
  Reset(2);
  Enemy& e = Shooter({0.f, 0.35f, 20.f});
  Steps(20);
  EXPECT_TRUE(EnemyShots().empty());  // waiting: no shots, even in range
  EXPECT_TRUE(e.gun->activeSelf());
  gm().Play();
  runner(0).health = 1e6f;  // the shots may hit; the level must go on
  Steps(1);
  ASSERT_EQ(EnemyShots().size(), 1u);
  EXPECT_NEAR(e.lastFireTimer, lm().EnemyAttackRateInterval(), 1e-6f);
  Bullet* b = EnemyShots()[0];
  EXPECT_NEAR(glm::length(b->transform().position() - e.bulletHole->position()), 0.f, 1e-4f);
  EXPECT_EQ(b->transform().localScale(), vx::Vec3(10.f));
  // Once the crowd is within 7.5 the shooter lowers its gun for good.
  int guard = 0;
  while (e.gun->activeSelf() && guard++ < 2000) Steps(1);
  EXPECT_LT(e.transform().position().z - pm().playersCenterPoint.z, 7.5f);
  EXPECT_GE(e.transform().position().z - pm().playersCenterPoint.z, 7.5f - gm().levelSpeed() * dt() * 2.f);
  EXPECT_TRUE(e.animator->GetBool("isIdle"));
  const std::size_t fired = EnemyShots().size();
  EXPECT_GE(fired, 2u);
  const vx::Quat facing = e.transform().rotation();
  Steps(30);
  EXPECT_EQ(EnemyShots().size(), fired);
  EXPECT_EQ(e.transform().rotation(), facing);
}

TEST_F(ShotTest, ShooterThatFindsTheCrowdTooCloseGoesIdleWithoutFiring) {
  Reset(2);
  gm().Play();
  Enemy& e = Shooter({0.f, 0.35f, 5.f});
  Steps(1);
  EXPECT_FALSE(e.gun->activeSelf());
  EXPECT_TRUE(EnemyShots().empty());
}

TEST_F(ShotTest, ShooterOutOfRangeHoldsFire) {
  Reset(2);
  gm().Play();
  Enemy& e = Shooter({0.f, 0.35f, 60.f});
  Steps(5);
  EXPECT_TRUE(e.gun->activeSelf());
  EXPECT_TRUE(EnemyShots().empty());
}

}  // namespace
}  // namespace vexa::test
