// The steering planner's scores on views built by hand: what its forward play of the crowd's
// shots breaks and whom it loses.
#include <gtest/gtest.h>

#include "automation/bot/Bot.h"
#include "crowd/Player.h"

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

}  // namespace
}  // namespace vexa::bot
