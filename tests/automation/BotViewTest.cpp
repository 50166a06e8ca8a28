// What the bot sees: the remembering observer sees what a fresh look at the scene sees, all
// through a level and after the next one is built.
#include <gtest/gtest.h>

#include <sstream>

#include "automation/bot/BotView.h"
#include "automation/bot/Session.h"
#include "game/GameManager.h"
#include "progression/LevelManager.h"

namespace vexa::test {
namespace {

std::string Text(const bot::BotView& v) {
  std::ostringstream s;
  s << "crowd " << v.crowd << " runners " << v.runners.size() << "\n";
  for (const auto& b : v.boxes) s << "box " << b.position.x << ' ' << b.position.z << "\n";
  for (const auto& t : v.targets) s << "target " << t.position.x << ' ' << t.position.z << ' ' << t.point << "\n";
  for (const auto& g : v.gates) s << "gate " << g.z << ' ' << g.left.delta << ' ' << g.right.delta << "\n";
  for (const auto& h : v.hazards) s << "trap " << h.kind << ' ' << h.part.x << ' ' << h.angle << "\n";
  return s.str();
}

TEST(BotView, RememberingKindsSeesWhatAFreshLookSees) {
  GameOptions o;
  o.seed = 3;
  bot::Session s(o);
  LevelManager& lm = *s.game().levelManager;
  bot::Observer observer;
  // Level 9 has gates, bins, box walls and a trap; level 10 is built over the same container.
  for (int level : {9, 10}) {
    lm.SetCurrentGameLevel(level);
    s.game().ResetScene();
    s.Frame();
    const auto press = s.RoadPressPoint();
    ASSERT_TRUE(press);
    s.Press(*press);
    int looks = 0, things = 0;
    // Far enough to see the whole level at once.
    constexpr float kAll = 1000.f;
    for (int frame = 0; frame < 1800 && s.game().status != GameStatus::Lose && s.game().status != GameStatus::Win; ++frame) {
      s.Frame();
      if (frame % 20) continue;
      const bot::BotView fresh = bot::Observe(s.scene(), kAll);
      EXPECT_EQ(Text(observer.Look(s.scene(), kAll)), Text(fresh)) << "level " << level << " frame " << frame;
      things += static_cast<int>(fresh.boxes.size() + fresh.targets.size() + fresh.gates.size() + fresh.hazards.size());
      ++looks;
    }
    s.Release();
    EXPECT_GT(looks, 3);
    EXPECT_GT(things, 100);
  }
}

}  // namespace
}  // namespace vexa::test
