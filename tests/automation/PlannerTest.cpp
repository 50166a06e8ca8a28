// The steering planner's scores on views built by hand: what its forward play of the crowd's
// shots breaks and whom it loses.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "automation/bot/Bot.h"
#include "automation/bot/Pilot.h"
#include "automation/bot/Planner.h"
#include "automation/bot/Session.h"
#include "crowd/Player.h"
#include "crowd/roadTile.h"
#include "game/GameManager.h"
#include "progression/LevelManager.h"

namespace vexa::bot {
namespace {

// One runner on the road's centre line, firing down its lane at whatever stands there.
BotView Lane() {
  BotView v;
  v.status = GameStatus::Playing;
  v.crowd = 1;
  v.speed = 5.f;
  v.fireInterval = 0.1f;
  v.runners.push_back({{0.f, 0.f}, 0.f});
  return v;
}

void AddBoxes(BotView& v, float x, float z, int deep) {
  for (int i = 0; i < deep; ++i) v.boxes.push_back({{x, 0.5f, z + static_cast<float>(i)}});
}

void AddBin(BotView& v, float x, float z, bool occupied) {
  v.targets.push_back({{x, 0.5f, z}, 0.6f, 0.4f, 2.f, occupied, false});
}

// The lane's shots leave a little left of the runner.
constexpr float kLine = Player::kMuzzleX;

TEST(Planner, EveryObstacleInALaneBreaksNearestFirstDownToTheLast) {
  // Boxes, then a bin: the shots wear the column down and the bin behind it still pays.
  struct Case {
    int boxes;
    bool occupied;
    float pay;  // what the bin adds when it breaks, this near
  };
  for (const Case c : {Case{0, false, 1.5f}, Case{3, false, 1.5f}, Case{3, true, 14.f}, Case{6, true, 14.f}}) {
    SCOPED_TRACE(c.boxes);
    BotView without = Lane();
    AddBoxes(without, kLine, 4.f, c.boxes);
    BotView with = without;
    AddBin(with, kLine, 11.f, c.occupied);
    EXPECT_NEAR(ScorePosition(with, 0.f) - ScorePosition(without, 0.f), c.pay, 1e-3f);
  }
}

TEST(Planner, ARunnerIsLostToTheNearestObstacleItCannotBreakInTime) {
  // A deep column right ahead cannot be shot away before the runner reaches it: one runner lost,
  // wherever more stands behind it.
  BotView near = Lane();
  AddBoxes(near, 0.f, 1.f, 8);
  BotView more = near;
  AddBin(more, 0.f, 14.f, false);
  AddBin(more, 0.f, 18.f, true);
  const float clear = ScorePosition(Lane(), 0.f);
  EXPECT_NEAR(ScorePosition(near, 0.f), clear - 60.f, 1.f) << "less the few boxes broken on the way";
  EXPECT_NEAR(ScorePosition(more, 0.f), ScorePosition(near, 0.f), 1e-3f);
}

// The steering bot, checked at every look it takes: no candidate scores above its bound, and the
// pruned search picks what scoring every candidate in turn would.
class CheckedSteering final : public Bot {
 public:
  const char* name() const override { return "checked"; }
  float TargetX(const BotView& view) override {
    if (view.status == GameStatus::Playing) Check(view);
    return steer_->TargetX(view);
  }
  int looks = 0, pruned = 0;

 private:
  void Check(const BotView& view) {
    ++looks;
    const Plan plan(view);
    std::vector<float> xs;
    constexpr float kLimit = roadTile::kCentreLimit;
    for (int i = 0; i <= 26; ++i) xs.push_back(std::min(-kLimit + 0.3f * static_cast<float>(i), kLimit));
    xs.push_back(std::clamp(view.centre.x, -kLimit, kLimit));
    float scanBest = view.centre.x, scanScore = -1e30f;
    for (float x : xs) {
      const float score = plan.Score(x), bound = plan.Bound(x);
      ASSERT_LE(score, bound) << "x " << x << " at z " << view.centre.z;
      if (bound < scanScore) ++pruned;
      if (score > scanScore) {
        scanScore = score;
        scanBest = x;
      }
    }
    float best = view.centre.x, bestScore = -1e30f;
    plan.Choose(xs, best, bestScore);
    ASSERT_EQ(best, scanBest) << "at z " << view.centre.z;
    ASSERT_EQ(bestScore, scanScore);
  }
  std::unique_ptr<Bot> steer_ = MakeBot("steer");
};

TEST(Planner, PrunedSearchPicksWhatAFullScanPicksAllThroughRealLevels) {
  // Level 9 has gates, bins, box walls and a trap; level 22 many bins, walls and all three traps.
  for (const int level : {9, 22}) {
    SCOPED_TRACE(level);
    GameOptions o;
    o.seed = 2;
    Session s(o);
    s.game().levelManager->SetCurrentGameLevel(level);
    s.game().ResetScene();
    CheckedSteering bot;
    Pilot pilot(s, bot);
    const LevelReport r = pilot.PlayLevel();
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_GT(bot.looks, 100);
    EXPECT_GT(bot.pruned, bot.looks) << "the bounds rule candidates out";
  }
}

}  // namespace
}  // namespace vexa::bot
