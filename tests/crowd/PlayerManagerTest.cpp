// The crowd manager: formation, idle start, running, trapped runners, clearing, the cap.
#include <algorithm>
#include <climits>
#include <cmath>

#include "CrowdFixture.h"
#include "platform/storage/PrefStore.h"

namespace vexa::test {
namespace {

// Drives the crowd manager inside a real game scene and checks the state it leaves behind. A
// typical test rebuilds a level with Reset, which leaves the game waiting, calls Play if the crowd
// should run, advances a counted number of physics steps, then reads the runner list, the shared
// centre point and the runners' own transforms. Reset has to come before Play because it rebuilds
// the scene. The cap tests write the stored health level straight to the preferences instead.
float Yaw(const vx::Transform& t) { return t.eulerAngles().y; }

using CrowdManager = CrowdFixture;

TEST_F(CrowdManager, LevelResetSpawnsHealthLevelIdleRunnersThatIgnoreSteering) {
  Reset(2, 4);
  ASSERT_EQ(pm().controlledPlayersList.size(), 4u);
  pm().playersCenterPoint.x = 2.f;  // a drag before the start
  Steps(10);
  for (Player* p : pm().controlledPlayersList) {
    EXPECT_EQ(p->status, PlayerStatus::Idle);
    EXPECT_FALSE(p->animator->GetBool("isRunning"));
    EXPECT_FALSE(second(*p).GetBool("isRunning"));
    EXPECT_NEAR(Yaw(p->transform()), 0.f, 1e-3f);
    // Idle runners stay where they were spawned, around the origin.
    EXPECT_LE(std::fabs(p->transform().position().x), 0.95f + 1e-5f);
  }
  // The first runner of a spawn gets no scatter, so it sits on the origin exactly, not just within
  // 0.95 of it.
  EXPECT_EQ(runner(0).transform().position(), vx::Vec3(0.f));
}

TEST_F(CrowdManager, SpawnWhilePlayingPutsFirstRunnerAtCentreAndScattersTheRest) {
  Reset(2);
  gm().Play();
  pm().playersCenterPoint = {1.5f, 0.f, 0.f};
  const std::size_t before = pm().controlledPlayersList.size();
  pm().SpawnPlayers(5);
  ASSERT_EQ(pm().controlledPlayersList.size(), before + 5);
  for (std::size_t i = before; i < before + 5; ++i) {
    Player& p = runner(i);
    EXPECT_EQ(p.status, PlayerStatus::Running);
    EXPECT_TRUE(p.animator->GetBool("isRunning"));
    EXPECT_TRUE(second(p).GetBool("isRunning"));
    // Yaw may read as -45 or 315 for the same heading. Adding 360 and taking the remainder maps
    // both to 315: -45 + 360 = 315, and 675 mod 360 = 315.
    EXPECT_NEAR(std::fmod(Yaw(p.transform()) + 360.f, 360.f), 315.f, 1e-2f);
    EXPECT_EQ(p.transform().parent(), pm().PolicesContainer());
    // The zero offset belongs to the first runner of each batch, not of the list: Reset already
    // placed one runner, so this is index 1.
    if (i == before) {
      EXPECT_EQ(p.randomDifPosition, vx::Vec3(0.f));
    } else {
      EXPECT_LE(std::fabs(p.randomDifPosition.x), 0.95f);
      EXPECT_LE(std::fabs(p.randomDifPosition.z), 0.95f);
      EXPECT_EQ(p.randomDifPosition.y, 0.f);
    }
  }
  Steps(1);
  // Running runners snap to centre + offset on their next step.
  for (std::size_t i = before; i < before + 5; ++i) {
    // Read the centre after the step, since it moves forward with the clock while the level is
    // played.
    const vx::Vec3 want = pm().playersCenterPoint + runner(i).randomDifPosition;
    EXPECT_NEAR(glm::length(runner(i).transform().position() - want), 0.f, 1e-4f);
  }
}

TEST_F(CrowdManager, NonPositiveSpawnCountsDoNothing) {
  Reset(2);
  // The one runner left in the list is the one Reset spawned.
  for (int n : {0, -3}) {
    pm().SpawnPlayers(n);
    EXPECT_EQ(pm().controlledPlayersList.size(), 1u);
  }
}

TEST_F(CrowdManager, RunPlayerRecentresAndNeverReadsPastTheList) {
  Reset(2, 3);
  pm().playersCenterPoint.x = -2.f;
  // The stored health says more runners than the list holds.
  lm().SetHealthLevel(9);
  // Two runners stay listed against a stored level of 9, so a start loop bounded by the stored
  // level would read from index 2 onwards, past the end.
  pm().controlledPlayersList.pop_back();
  gm().Play();
  EXPECT_EQ(pm().playersCenterPoint.x, 0.f);
  for (Player* p : pm().controlledPlayersList) EXPECT_EQ(p->status, PlayerStatus::Running);
}

TEST_F(CrowdManager, CentreFollowsTheClockOnlyWhileTheCrowdExists) {
  Reset(2, 2);
  gm().Play();
  Steps(50);
  // The tolerance is one step of travel, as the centre may differ from the clock by a single step.
  EXPECT_NEAR(pm().playersCenterPoint.z, gm().gameZPosition, gm().levelSpeed() * dt() + 1e-4f);
  EXPECT_GT(pm().playersCenterPoint.z, 4.f);
  // Kept from before the crowd is emptied. The loop below ends only because a fatal gate hit takes
  // its runner off the list, giving back() a new runner each time.
  const float z = pm().playersCenterPoint.z;
  while (!pm().controlledPlayersList.empty()) pm().controlledPlayersList.back()->TakeDamage(Player::kGateDamage, DamageCause::Gate);
  Steps(5);
  ASSERT_TRUE(pm().controlledPlayersList.empty());
  EXPECT_EQ(pm().playersCenterPoint.z, z);
}

TEST_F(CrowdManager, ClearPlayersDestroysTheCrowdAndResetsTheCentre) {
  Reset(2, 3);
  pm().playersCenterPoint = {2.f, 0.f, 5.f};
  const std::size_t before = pm().PolicesContainer()->childCount();
  pm().ClearPlayers();
  EXPECT_TRUE(pm().controlledPlayersList.empty());
  EXPECT_EQ(pm().playersCenterPoint, vx::Vec3(0.f));
  // No frame runs after the clear, so the runners must have left the container by the time the
  // call returns.
  EXPECT_EQ(pm().PolicesContainer()->childCount(), before - 3);
  pm().ClearPlayers();  // empty: only the centre
  EXPECT_EQ(pm().playersCenterPoint, vx::Vec3(0.f));
}

TEST_F(CrowdManager, DanceMakesEveryListedRunnerDanceFacingTheCamera) {
  Reset(2, 3);
  gm().Play();
  Steps(3);
  pm().DancePlayers();
  for (Player* p : pm().controlledPlayersList) {
    EXPECT_EQ(p->status, PlayerStatus::Dancing);
    EXPECT_TRUE(p->animator->GetBool("isDancing"));
    EXPECT_TRUE(second(*p).GetBool("isDancing"));
    EXPECT_NEAR(p->transform().position().y, 0.2f, 1e-5f);
    EXPECT_NEAR(Yaw(p->transform()), 180.f, 1e-2f);
  }
}

TEST_F(CrowdManager, TrappedRunnerSitsAboveItsBinOutsideTheCrowdOutOfStep) {
  Reset(2);
  Player* a = pm().SpawnTrapped({2.f, 0.f, 30.f});
  Player* b = pm().SpawnTrapped({2.f, 0.f, 30.f});
  ASSERT_TRUE(a && b);
  // The spawn point is the bin's place on the road: x and z are kept and the height rises from 0
  // to 2.15.
  EXPECT_EQ(a->transform().position(), vx::Vec3(2.f, 2.15f, 30.f));
  EXPECT_NEAR(Yaw(a->transform()), 180.f, 1e-2f);
  EXPECT_EQ(a->status, PlayerStatus::Trapped);
  EXPECT_TRUE(a->animator->GetBool("isTrapped"));
  EXPECT_TRUE(second(*a).GetBool("isTrapped"));
  EXPECT_EQ(pm().controlledPlayersList.size(), 1u);
  for (Player* p : {a, b})
    for (vx::Animator* an : {p->animator, p->animator2}) {
      EXPECT_GE(an->normalizedTime, 0.1f);
      EXPECT_LE(an->normalizedTime, 1.f);
    }
  // Both animators belong to one runner, and no step has run, so these are their starting phases.
  // Each needs its own.
  EXPECT_NE(a->animator->normalizedTime, a->animator2->normalizedTime);
}

TEST_F(CrowdManager, BonusLevelRunnersShowTheAuraButPrisonersDoNot) {
  auto aura = [](Player& p) { return p.transform().Find("Divine_FX")->gameObject().activeSelf(); };
  Reset(3, 2);  // level 3 is a bonus level
  ASSERT_TRUE(lm().IsBonusLevel());
  for (Player* p : pm().controlledPlayersList) EXPECT_TRUE(aura(*p));
  EXPECT_FALSE(aura(*pm().SpawnTrapped({0.f, 0.f, 20.f})));
  // The same crowd size on an ordinary level shows that the aura depends on the level and does not
  // carry over.
  Reset(2, 2);
  for (Player* p : pm().controlledPlayersList) EXPECT_FALSE(aura(*p));
}

// The cap holds against any count a gate, a spawn or a stored health level asks for.
TEST_F(CrowdManager, GatesAndSpawnsStopAtTheCrowdCap) {
  pm().SpawnPlayers(kCrowdCap + 50);
  EXPECT_EQ(pm().controlledPlayersList.size(), static_cast<std::size_t>(kCrowdCap));
  // The crowd is already full here, so adding this count to its size in an int would overflow. The
  // cap has to hold without that sum.
  pm().SpawnPlayers(INT_MAX);
  EXPECT_EQ(pm().controlledPlayersList.size(), static_cast<std::size_t>(kCrowdCap));
  // A huge stored health level builds the level with a capped crowd, at once.
  app->prefs().SetInt("HealthLevel", INT_MAX);
  // Reset would replace the stored level with its own health argument, so the scene is rebuilt
  // directly.
  gm().ResetScene();
  EXPECT_EQ(pm().controlledPlayersList.size(), static_cast<std::size_t>(kCrowdCap));
}

TEST_F(CrowdManager, AFreedRunnerFindingTheCrowdFullStaysBehind) {
  app->prefs().SetInt("HealthLevel", kCrowdCap);
  gm().ResetScene();
  gm().Play();
  app->Frame();
  // A prisoner is not in the crowd list, so it can be spawned even with the crowd at its cap.
  Player* p = pm().SpawnTrapped({2.f, 0.f, 8.f});
  ASSERT_NE(p, nullptr);
  p->status = PlayerStatus::Falling;
  // Follows the drop and the walk until the runner leaves both states. The 300-frame limit makes a
  // stuck runner fail the next check instead of hanging the test.
  for (int i = 0; i < 300 && (p->status == PlayerStatus::Falling || p->status == PlayerStatus::Joining); ++i) app->Frame();
  EXPECT_EQ(p->status, PlayerStatus::Dancing);
  EXPECT_EQ(pm().controlledPlayersList.size(), static_cast<std::size_t>(kCrowdCap));
  // The size alone would also match if the newcomer had replaced a listed runner.
  EXPECT_EQ(std::count(pm().controlledPlayersList.begin(), pm().controlledPlayersList.end(), p), 0);
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {

// A loss declared while runners are alive clears "Polices" under the crowd list; the next reset
// must not touch those runners again.
TEST_F(CrowdManager, LossWithRunnersAliveLeavesNoDanglingRunnersForTheNextReset) {
  Reset(2, 3);
  gm().Play();
  Steps(2);
  ASSERT_EQ(pm().controlledPlayersList.size(), 3u);
  gm().Lose();
  Steps(1);  // the deferred destroys of the cleared container run at the frame's end
  EXPECT_TRUE(pm().controlledPlayersList.empty());
  gm().ResetScene();
  // The loss leaves the stored health level at 3, so the rebuilt crowd has its full size again.
  EXPECT_EQ(pm().controlledPlayersList.size(), 3u);
}

}  // namespace vexa::test
