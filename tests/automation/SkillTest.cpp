// Skills in the units people are measured in, and what they do to the bot's view of the road.
#include <gtest/gtest.h>

#include "automation/bot/Perception.h"
#include "automation/bot/Skill.h"

namespace vexa::test {
namespace {

TEST(Skill, HumanUnitsBecomeFramesAndWorldUnits) {
  const bot::Skill median = *bot::SkillNamed("median");
  EXPECT_EQ(median.ReactionFrames(), 15);  // 250 ms at 60 frames a second
  // 2.5 mm of a 64.9 mm wide screen, of which one width steers 9.6 units.
  EXPECT_NEAR(median.SteeringErrorUnits(), 2.5 * 9.6 / 64.9, 1e-5);
  EXPECT_EQ(bot::Skill{}.ReactionFrames(), 0);
  EXPECT_EQ(bot::Skill{}.SteeringErrorUnits(), 0.f);
  // The presets are ordered on every knob, slowest and least precise first.
  const bot::Skill n = *bot::SkillNamed("novice"), e = *bot::SkillNamed("expert");
  for (auto [worse, better] : {std::pair{n, median}, std::pair{median, e}}) {
    EXPECT_GT(worse.reactionMs, better.reactionMs);
    EXPECT_GT(worse.steeringErrorMm, better.steeringErrorMm);
    EXPECT_GE(worse.misreadChance, better.misreadChance);
    EXPECT_GE(worse.lateTrapChance, better.lateTrapChance);
    EXPECT_LT(worse.lookAheadSeconds, better.lookAheadSeconds);
  }
  bot::Skill back;
  back.Read(median.ToJson());
  EXPECT_EQ(back.ToJson(), median.ToJson());
  EXPECT_FALSE(bot::SkillNamed("pro"));
}

bot::BotView Road() {
  bot::BotView v;
  v.speed = 6.f;
  v.centre = {0.f, 0.f, 0.f};
  v.gates.push_back({10.f, {-4.f, 0.f, 5}, {0.f, 4.f, -3}});
  bot::BotView::Hazard near, far;
  near.part = {0.f, 0.f, 5.f};  // 5 units: within a second of running at 6 units/s
  far.part = {0.f, 0.f, 20.f};
  v.hazards = {near, far};
  return v;
}

TEST(Perception, MisreadsAndLateTrapsAreJudgedOncePerThing) {
  struct Case {
    double misread, late;
    int leftDelta;     // what the gate's left side is taken to give
    std::size_t traps;  // traps seen
  } cases[] = {
      {0.0, 0.0, 5, 2},
      {1.0, 0.0, -3, 2},  // the two sides the wrong way round
      {0.0, 1.0, 5, 1},   // the far trap not yet noticed, the near one seen
  };
  for (const Case& c : cases) {
    bot::Skill s;
    s.misreadChance = c.misread;
    s.lateTrapChance = c.late;
    bot::Perception p(s, 3);
    for (int look = 0; look < 3; ++look) {  // the same on every look: a misread stays misread
      bot::BotView v = Road();
      p.Apply(v, 1.f);
      EXPECT_EQ(v.gates[0].left.delta, c.leftDelta) << c.misread << " " << c.late;
      EXPECT_EQ(v.hazards.size(), c.traps) << c.misread << " " << c.late;
    }
  }
  // Half the gates misread, about: each is judged on its own.
  bot::Skill half;
  half.misreadChance = 0.5;
  bot::Perception p(half, 9);
  int swapped = 0;
  for (int g = 0; g < 400; ++g) {
    bot::BotView v = Road();
    v.gates[0].z = 10.f + static_cast<float>(g);
    bot::BotView again = v;
    p.Apply(v, 1.f);
    p.Apply(again, 1.f);
    EXPECT_EQ(again.gates[0].left.delta, v.gates[0].left.delta);  // the second look reads it alike
    swapped += v.gates[0].left.delta == -3 ? 1 : 0;
  }
  EXPECT_NEAR(swapped / 400.0, 0.5, 0.08);
  // The look-ahead is seconds of running: real seconds at the game's time scale.
  bot::Skill look;
  look.lookAheadSeconds = 2.0;
  EXPECT_FLOAT_EQ(bot::Perception(look, 1).Horizon(5.f, 1.2f), 12.f);
}

}  // namespace
}  // namespace vexa::test
