// Boxes, traps and the finish.
#include <cmath>

#include "platform/render/components/Renderer.h"
#include "track_objects/DynamicBox.h"
#include "track_objects/FinishTrigger.h"
#include "track_objects/ObjectsFixture.h"
#include "track_objects/Trap.h"

namespace vexa::testing {
namespace {

// Checks what boxes, moving traps and the finish do to the crowd, the level's totals and the game
// status. Objects come from the game's own templates inside a built level. Boxes and the finish
// have their contact callbacks called by hand, so these results do not depend on physics; traps
// are moved by real fixed steps and compared with speed times time. A box must live through one
// frame before a test sets its type, since its start would otherwise pick the kind afterwards.
class BoxTest : public ObjectsFixture {
 protected:
  DynamicBox& MakeBox(const vx::Vec3& at = {0.f, 0.5f, 400.f}) {
    return *Make(ground().dynamicBoxTemplate, at)->GetComponent<DynamicBox>();
  }
  void Hit(DynamicBox& box, vx::GameObject& other) {
    vx::Collision c;
    c.gameObject = &other;
    c.collider = other.GetComponent<vx::Collider>();
    box.OnCollisionEnter(c);
  }
};

TEST_F(BoxTest, AboutOneBoxInFourIsPurpleAndLooksIt) {
  SetTuning("rc_bmyc3l", 0);
  SetTuning("rc_bmzc2l", 0);
  int boxes = 0, purple = 0;
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    Build(10, seed);
    app->Frame();  // boxes pick their kind when they start
    for (vx::GameObject* grid : Segments(StackType::DynamicBox))
      for (vx::GameObject* c : Children(*grid)) {
        auto* box = c->GetComponent<DynamicBox>();
        ++boxes;
        const bool isPurple = box->type == EarnedType::PurpleBox;
        purple += isPurple;
        // Compares both ways: a purple box must wear the purple material, and any other box must
        // not.
        EXPECT_EQ(c->GetComponent<vx::Renderer>()->material == box->purpleBoxMaterial, isPurple);
      }
  }
  // Guards the division below and keeps the sample large enough for the tolerance: 26/101 is about
  // 0.257, so shares from 0.227 to 0.287 pass.
  ASSERT_GT(boxes, 1000);
  EXPECT_NEAR(static_cast<double>(purple) / boxes, 26.0 / 101.0, 0.03);
}

TEST_F(BoxTest, AShotBreaksABoxThatPaysOnceAndVanishesShortlyAfter) {
  PlayWithCrowd(2, 1);
  DynamicBox& box = MakeBox();
  app->Frame();
  box.type = EarnedType::Box;
  Bullet* first = Shot(BulletType::Friendly);
  Hit(box, first->gameObject());
  EXPECT_FALSE(first->gameObject().activeSelf());
  EXPECT_TRUE(box.gameObject().activeSelf());
  EXPECT_EQ(level().boxEarnedCount, 1);
  // One gem is paid times the level's multiplier, and it is paid at the hit, while the box is
  // still active.
  EXPECT_FLOAT_EQ(level().CollectedGemCount, level().EarnMultiplier());

  Bullet* second = Shot(BulletType::Friendly);
  Hit(box, second->gameObject());
  EXPECT_FALSE(second->gameObject().activeSelf()) << "absorbed";
  EXPECT_EQ(level().boxEarnedCount, 1) << "but pays nothing";

  // At a tenth of normal speed, 0.07 real seconds are only 0.007 game seconds. The box must still
  // vanish between 0.04 and 0.07 real seconds, which shows that the delay ignores the time scale.
  scene().time().timeScale = 0.1f;
  app->RunForRealtime(0.04);
  EXPECT_TRUE(box.gameObject().activeSelf());
  app->RunForRealtime(0.03);
  EXPECT_FALSE(box.gameObject().activeSelf());
}

TEST_F(BoxTest, PurpleBoxPaysAPurpleBox) {
  PlayWithCrowd(2, 1);
  DynamicBox& box = MakeBox();
  app->Frame();
  box.type = EarnedType::PurpleBox;
  // An enemy shot is used here and a friendly one in the test before, so both kinds of bullet are
  // covered.
  Hit(box, Shot(BulletType::Enemy)->gameObject());
  EXPECT_EQ(level().purpleBoxEarnedCount, 1);
  EXPECT_FLOAT_EQ(level().CollectedPurpleBoxCount, level().EarnMultiplier());
  EXPECT_EQ(level().CollectedGemCount, 0.f);
}

TEST_F(BoxTest, RunnerBumpingABoxOnANormalLevelCostsHealthAndTheBox) {
  PlayWithCrowd(2, 2);
  DynamicBox& box = MakeBox();
  app->Frame();
  Player* p = crowd().controlledPlayersList[0];
  Hit(box, p->gameObject());
  EXPECT_FALSE(box.gameObject().activeSelf());
  EXPECT_FALSE(p->gameObject().activeSelf()) << "one point of health is all a runner has";
  EXPECT_EQ(CrowdSize(), 1u);
  EXPECT_EQ(gm().status, GameStatus::Playing);

  DynamicBox& other = MakeBox({1.f, 0.5f, 400.f});
  app->Frame();
  // The first bump left one runner out of two and play went on; this one takes the last runner, so
  // the level is lost.
  Hit(other, crowd().controlledPlayersList[0]->gameObject());
  EXPECT_EQ(gm().status, GameStatus::Lose);
}

// Repeats the bump of the test before on level 3 instead of level 2, so the level alone accounts
// for the box and the runner both surviving.
TEST_F(BoxTest, OnABonusLevelRunnersOnlyPushBoxes) {
  PlayWithCrowd(3, 2);
  DynamicBox& box = MakeBox();
  app->Frame();
  Player* p = crowd().controlledPlayersList[0];
  Hit(box, p->gameObject());
  EXPECT_TRUE(box.gameObject().activeSelf());
  EXPECT_TRUE(p->gameObject().activeSelf());
  EXPECT_EQ(CrowdSize(), 2u);
}

class TrapTest : public ObjectsFixture {
 protected:
  // The kind picks the template and is also handed to Init, so the two cannot disagree. The offset
  // both shifts the object along z and is passed on as the trap's place within its slot.
  Trap& MakeTrap(int kind, float z = 400.f, float offset = 0.f) {
    vx::GameObject* obj = Make(ground().trapTemplateList[static_cast<std::size_t>(kind)], {0.f, 0.f, z + offset});
    Trap& trap = *obj->GetComponent<Trap>();
    trap.Init(kind, 0.f, offset);
    return trap;
  }
  // Exactly n more physics steps of 0.02 s.
  void Steps(int n) {
    const long long target = scene().time().fixedStepCount + n;
    while (scene().time().fixedStepCount < target) app->Frame();
    // A frame that ran several fixed steps could jump past the target, and every distance computed
    // from n would then be wrong. The assertion only leaves this helper; the calling test carries
    // on.
    ASSERT_EQ(scene().time().fixedStepCount, target);
  }
  float PartX(Trap& t) { return t.trapActiveElement->transform().position().x; }
  // Valid for kind 1 only: the other kinds have no hammer head, so the pointer is null.
  float HeadX(Trap& t) { return t.trap2ActiveHammerHead->transform().position().x; }
  // The turn about the given local axis, in (-180, 180].
  static float Turn(float degrees) { return degrees > 180.f ? degrees - 360.f : degrees; }
};

TEST_F(TrapTest, TemplatesCarryTheMovingPartsTheTrapLooksFor) {
  Build(2);
  for (int kind = 0; kind < 3; ++kind) {
    Trap& trap = MakeTrap(kind, 400.f + 20.f * static_cast<float>(kind));
    ASSERT_NE(trap.trapActiveElement, nullptr) << kind;
    EXPECT_EQ(trap.trapActiveElement->name, "Sphere");
    EXPECT_EQ(trap.trap2ActiveHammerHead != nullptr, kind == 1);
    // Whatever hurts carries the tag and a solid shape.
    vx::GameObject& hurts = kind == 1 ? *trap.trap2ActiveHammerHead : *trap.trapActiveElement;
    EXPECT_EQ(hurts.tag, "Trap");
    ASSERT_NE(hurts.GetComponent<vx::Collider>(), nullptr);
    EXPECT_FALSE(hurts.GetComponent<vx::Collider>()->isTrigger);
  }
}

TEST_F(TrapTest, SliderRunsAtThreeAndAHalfUnitsASecondAndTurnsAtTheEdges) {
  PlayWithCrowd(2, 1);
  Trap& trap = MakeTrap(0);
  Steps(25);  // 0.5 s
  EXPECT_NEAR(PartX(trap), 1.75f, 1e-4f);
  EXPECT_GT(trap.xSpeed, 0.f);
  float minX = 0.f, maxX = 0.f;
  int reversals = 0;
  // 300 steps of 0.07 cover 21 units. Starting at 1.75, the slider meets an edge after about 1.75,
  // 8.75 and 15.75 units; the next would come at 22.75, hence three reversals.
  for (int i = 0; i < 300; ++i) {
    const float before = trap.xSpeed;
    Steps(1);
    reversals += trap.xSpeed != before;
    minX = std::min(minX, PartX(trap));
    maxX = std::max(maxX, PartX(trap));
    EXPECT_EQ(std::abs(trap.xSpeed), 5.f);
  }
  // 6 s at 3.5 a second: 1.75 on to the right edge, across, and most of the way back.
  EXPECT_EQ(reversals, 3);
  EXPECT_GE(maxX, 3.5f);
  // The turn comes on the step that reaches or passes the edge, so the overshoot stays within one
  // step of 0.07; the extra 0.001 is for rounding.
  EXPECT_LT(maxX, 3.5f + 0.071f);
  EXPECT_LE(minX, -3.5f);
  EXPECT_GT(minX, -3.5f - 0.071f);
}

TEST_F(TrapTest, PendulumSwingsItsHeadToMinusXOnAPositiveTurnAndBack) {
  PlayWithCrowd(2, 1);
  Trap& trap = MakeTrap(1);
  const float headX0 = HeadX(trap);
  EXPECT_NEAR(headX0, 0.f, 1e-4f);
  Steps(10);  // 0.2 s at 58.8 degrees a second
  EXPECT_NEAR(Turn(trap.trapActiveElement->transform().localEulerAngles().z), 11.76f, 1e-2f);
  // Ties the sign of the turn to the side the head moves to, which the angle alone would not show.
  EXPECT_LT(HeadX(trap), 0.f);
  float minX = 0.f, maxX = 0.f;
  bool reversed = false;
  // 500 steps are 10 s, or 588 degrees of travel in total, enough to reach both limits.
  for (int i = 0; i < 500; ++i) {
    Steps(1);
    minX = std::min(minX, HeadX(trap));
    maxX = std::max(maxX, HeadX(trap));
    reversed |= trap.zRotSpeed < 0.f;
  }
  EXPECT_TRUE(reversed);
  // It turns back on the first step past the limit, so it overshoots by under one step.
  EXPECT_LE(minX, -3.35f);
  EXPECT_GT(minX, -3.35f - 0.2f);
  EXPECT_GE(maxX, 3.35f);
  EXPECT_LT(maxX, 3.35f + 0.2f);
}

TEST_F(TrapTest, SpinnerTurnsSteadilyTheNegativeWay) {
  PlayWithCrowd(2, 1);
  Trap& trap = MakeTrap(2);
  Steps(25);  // 0.5 s at -42 degrees a second
  EXPECT_NEAR(Turn(trap.trapActiveElement->transform().localEulerAngles().y), -21.f, 1e-2f);
  Steps(500);
  // The field stays at plus 120 although the part turns the negative way, so its sign does not
  // tell the direction, and it must not flip as it does for the other two kinds.
  EXPECT_EQ(trap.zRotSpeed, 120.f);
}

TEST_F(TrapTest, TrapsSlowDownAfterLossesWhenEasingIsOn) {
  struct Case {
    int rle;
    int relative;
    float speed;
  };
  PlayWithCrowd(2, 1);
  Trap& trap = MakeTrap(0);
  // With rc_rle at 1 or 3 the factor falls from 0.7 to 0.5 and 0.25 as the relative level rises;
  // with 0 it stays 0.7 even at relative level 2. The same trap is asked each time, so a change
  // must take effect without a new Init.
  for (const Case c : {Case{1, 0, 0.7f}, Case{1, 1, 0.5f}, Case{1, 2, 0.25f}, Case{3, 2, 0.25f}, Case{0, 2, 0.7f}}) {
    SetTuning("rc_rle", c.rle);
    level().CurrentRelativeLevel = c.relative;
    EXPECT_EQ(trap.relativeTrapSpeed(), c.speed) << "rc_rle " << c.rle << " relative " << c.relative;
  }
  // The last case left easing off and the relative level at 2, so both are set again before
  // measuring real movement: 10 steps at 5 * 0.5 make 0.5 units, against 0.7 without easing.
  level().CurrentRelativeLevel = 1;
  SetTuning("rc_rle", 1);
  const float x0 = PartX(trap);
  Steps(10);
  EXPECT_NEAR(PartX(trap) - x0, 10 * 0.02f * 5.f * 0.5f, 1e-4f);
}

TEST_F(TrapTest, TwoTrapsOfOneSlotMoveInStep) {
  PlayWithCrowd(2, 1);
  for (int kind = 0; kind < 3; ++kind) {
    const float z = 400.f + 40.f * static_cast<float>(kind);
    Trap& a = MakeTrap(kind, z, -5.f);
    Trap& b = MakeTrap(kind, z, 5.f);
    EXPECT_EQ(a.trapZ, -5.f);
    EXPECT_EQ(b.trapZ, 5.f);
    // 37 steps take the slider to about 2.59, away from both its start and its edge, so equal
    // positions mean equal movement.
    Steps(37);
    const vx::Quat qa = a.trapActiveElement->transform().rotation();
    const vx::Quat qb = b.trapActiveElement->transform().rotation();
    // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::abs(glm::dot(qa, qb)), 1.f, 1e-5f) << kind;
    EXPECT_NEAR(PartX(a), PartX(b), 1e-5f) << kind;
  }
}

class FinishTest : public ObjectsFixture {};

TEST_F(FinishTest, TheFirstRunnerInWinsOnlyWhilePlaying) {
  // The level is set up by hand instead of with PlayWithCrowd, because the first check needs the
  // game still waiting.
  level().SetHealthLevel(2);
  Build(2);
  vx::GameObject* dressing = &Segments(StackType::Finish)[0]->transform().GetChild(0)->gameObject();
  auto* finish = dressing->GetComponent<FinishTrigger>();
  ASSERT_NE(finish, nullptr);
  ASSERT_NE(dressing->GetComponent<vx::Collider>(), nullptr);
  EXPECT_TRUE(dressing->GetComponent<vx::Collider>()->isTrigger);
  Player* runner = crowd().controlledPlayersList[0];

  finish->OnTriggerEnter(ColliderOf(runner));
  EXPECT_EQ(gm().status, GameStatus::Waiting);
  StartPlaying();
  finish->OnTriggerEnter(ColliderOf(Shot(BulletType::Friendly)->gameObject()));
  EXPECT_EQ(gm().status, GameStatus::Playing);
  finish->OnTriggerEnter(ColliderOf(runner));
  EXPECT_EQ(gm().status, GameStatus::Win);
  // Both runners are counted at the moment of the win, though only one has touched the finish.
  EXPECT_EQ(level().policeEarnedCount, 2);
  finish->OnTriggerEnter(ColliderOf(crowd().controlledPlayersList[1]));
  EXPECT_EQ(level().policeEarnedCount, 2) << "only the first runner wins";

  // Nor does a runner that arrives after the level was lost.
  vx::GameObject& late = scene().CreateObject("Late");
  late.tag = "Player";
  auto& lateCollider = late.AddComponent<vx::BoxCollider>();
  // The status is forced to Lose after the win, so the last checks show that a lost level stays
  // lost and the earned count does not grow.
  gm().status = GameStatus::Lose;
  finish->OnTriggerEnter(lateCollider);
  EXPECT_EQ(gm().status, GameStatus::Lose);
  EXPECT_EQ(level().policeEarnedCount, 2);
}

}  // namespace
}  // namespace vexa::testing
