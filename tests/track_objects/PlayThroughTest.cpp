// Real frames with physics: contacts come from the physics world, not from direct calls.
#include "track_objects/Bin.h"
#include "track_objects/Counter.h"
#include "track_objects/CounterPlane.h"
#include "track_objects/ObjectsFixture.h"
#include "track_objects/Trap.h"

namespace vexa::testing {
namespace {

class PlayThroughTest : public ObjectsFixture {
 protected:
  // Frames until the predicate holds or the game time runs out; true if it held.
  template <class F>
  bool RunUntil(F done, double gameSeconds) {
    const double end = scene().time().time + gameSeconds;
    while (scene().time().time < end) {
      if (done()) return true;
      app->Frame();
    }
    return done();
  }
};

TEST_F(PlayThroughTest, ShotOpeningBinFreesAPrisonerWhoFallsAndJoins) {
  SetTuning("rc_af", 1);
  PlayWithCrowd(1, 1);  // level 1: the opening bin stands in the middle with one point
  Bin* bin = Named("Bin")[0]->GetComponent<Bin>();
  Player* prisoner = bin->trappedPlayer;
  ASSERT_NE(prisoner, nullptr);
  ASSERT_TRUE(RunUntil([&] { return !bin->gameObject().activeSelf(); }, 3.0)) << "the bin was never shot";
  EXPECT_EQ(level().binEarnedCount, 1);
  EXPECT_EQ(prisoner->status, PlayerStatus::Falling);

  // It drops at 6 units a second from 2.15: about 0.36 s.
  const double fellAt = scene().time().fixedTime;
  ASSERT_TRUE(RunUntil([&] { return prisoner->status != PlayerStatus::Falling; }, 1.0));
  EXPECT_NEAR(scene().time().fixedTime - fellAt, 2.15 / 6.0, 0.03);
  EXPECT_EQ(prisoner->status, PlayerStatus::Joining);
  EXPECT_EQ(prisoner->transform().position().y, 0.f);

  ASSERT_TRUE(RunUntil([&] { return prisoner->status == PlayerStatus::Running; }, 3.0));
  EXPECT_EQ(CrowdSize(), 2u);
  EXPECT_EQ(crowd().controlledPlayersList.back(), prisoner);
  EXPECT_LT(glm::length(prisoner->positionMarginToCenter), 1.f);
}

TEST_F(PlayThroughTest, CrowdRunningThroughAGateTakesTheValueOfItsSide) {
  SetTuning("rc_af", 0);  // no shots: only the gate changes the crowd
  PlayWithCrowd(2, 6);
  // Keep clear of the opening bin: run on the other side of the road.
  const float binX = Named("Bin")[0]->transform().position().x;
  crowd().playersCenterPoint.x = binX > 0.f ? -2.9f : 2.9f;
  app->Frame();
  Counter* gate = Named("Counter")[0]->GetComponent<Counter>();
  CounterPlane* side = binX > 0.f ? gate->leftPlane : gate->rightPlane;
  side->Init(CountOperation::Multiplication, 2);
  ASSERT_TRUE(RunUntil([&] { return !gate->isActive; }, 6.0)) << "the crowd never reached the gate";
  EXPECT_EQ(CrowdSize(), 12u);
  app->RunFor(0.5);
  EXPECT_EQ(CrowdSize(), 12u) << "a gate works once";
}

TEST_F(PlayThroughTest, TrapPartsAndWallBoxesReachRunnersThroughPhysics) {
  // Each trap kind's moving part, and a box of a normal level, put in the runner's path: the
  // contact comes from the physics world and costs the only runner its life.
  for (int kind = 0; kind <= 3; ++kind) {
    SetTuning("rc_af", 0);
    PlayWithCrowd(2, 1);
    app->Frame();
    Player* runner = LastRunner();
    const vx::Vec3 at = runner->transform().position();
    // The loss clears "Polices" at the end of the frame, so note the cause while the runner lives.
    std::string cause;
    crowd().onRunnerRemoved = [&](const Player& p) { cause = p.lastHitBy ? p.lastHitBy : ""; };
    crowd().playersCenterPoint.x = 0.f;
    vx::GameObject* box = nullptr;
    if (kind < 3) {
      vx::GameObject* trap = Make(ground().trapTemplateList[static_cast<std::size_t>(kind)], {0.f, 0.f, at.z + 1.5f});
      trap->GetComponent<Trap>()->Init(kind, 0.f, 0.f);
    } else {
      box = Make(ground().dynamicBoxTemplate, {0.f, 0.5f, at.z + 2.f});
    }
    ASSERT_TRUE(RunUntil([&] { return gm().status != GameStatus::Playing; }, 1.0)) << "kind " << kind;
    EXPECT_EQ(gm().status, GameStatus::Lose) << "kind " << kind;
    crowd().onRunnerRemoved = nullptr;
    EXPECT_EQ(cause, kind < 3 ? "trap" : "box") << "kind " << kind;
    if (box) {
      EXPECT_FALSE(box->activeSelf());
    }
  }
}

TEST_F(PlayThroughTest, BonusLevelIsWonByRunningThroughTheBoxes) {
  SetTuning("rc_af", 0);
  PlayWithCrowd(3, 5);
  ASSERT_TRUE(RunUntil([&] { return gm().status != GameStatus::Playing; }, 40.0));
  EXPECT_EQ(gm().status, GameStatus::Win);
  EXPECT_EQ(CrowdSize(), 5u) << "boxes never hurt runners on a bonus level";
  EXPECT_GT(gm().gameZPosition, 130.f);
  EXPECT_LT(gm().gameZPosition, 140.f);
}

}  // namespace
}  // namespace vexa::testing
