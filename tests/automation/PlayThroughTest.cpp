// Real levels played headless from a seed, through the input path, by the steering bot.
#include <gtest/gtest.h>

#include "automation/bot/Bot.h"
#include "automation/bot/Pilot.h"
#include "automation/bot/Session.h"
#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "progression/LevelManager.h"

namespace vexa::test {
namespace {

TEST(PlayThrough, SteeringBotWinsLevelsOneToFiveFromAFreshProfile) {
  for (std::uint64_t seed : {1u, 2u}) {
    GameOptions o;
    o.seed = seed;
    bot::Session s(o);
    LevelManager& lm = *s.game().levelManager;
    ASSERT_EQ(lm.CurrentGameLevel(), 1);
    auto bot = bot::MakeBot("steer");
    bot::Pilot pilot(s, *bot);
    int banked = 0;
    // The wallet before the first level; after five levels it must have grown by exactly the sum
    // the reports say was banked, so nothing may be paid or spent unreported in between.
    const int gems = lm.GemCount();
    for (int level = 1; level <= 5; ++level) {
      const bot::LevelReport r = pilot.PlayLevel();
      SCOPED_TRACE("seed " + std::to_string(seed) + " level " + std::to_string(level));
      // Stops here on an error, since the other figures of such a report would mean little.
      ASSERT_TRUE(r.error.empty()) << r.error;
      EXPECT_EQ(r.level, level);
      EXPECT_TRUE(r.won) << r.ToJson().dump();
      EXPECT_GE(r.runnersAtFinish, 1);
      // Level 3 is the bonus level among the first five.
      EXPECT_EQ(r.bonus, level == 3);
      banked += r.gemsBanked;
      // The game-over screen moved the player on to the next level's home screen.
      EXPECT_EQ(lm.CurrentGameLevel(), level + 1);
      EXPECT_EQ(s.game().status, GameStatus::Waiting);
    }
    EXPECT_EQ(lm.GemCount(), gems + banked);
    EXPECT_GT(banked, 0);
  }
}

TEST(PlayThrough, ALostLevelIsPlayedAgainWithTheCounterRaised) {
  // Without steering a lone runner soon meets a wall or a bin it cannot shoot through in time.
  constexpr int kLevel = 4;
  int lostRuns = 0;
  // Tries up to eight seeds and stops at the first loss; a seed that wins proves nothing here and
  // is passed over.
  for (std::uint64_t seed = 1; seed <= 8 && lostRuns == 0; ++seed) {
    GameOptions o;
    o.seed = seed;
    bot::Session s(o);
    s.game().levelManager->SetCurrentGameLevel(kLevel);
    // The scene has to be built again after the level is set, or the pilot would play the one
    // built for level 1.
    s.game().ResetScene();
    auto bot = bot::MakeBot("straight");
    bot::Pilot pilot(s, *bot);
    const bot::LevelReport r = pilot.PlayLevel();
    ASSERT_TRUE(r.error.empty()) << r.error;
    if (r.won) continue;
    ++lostRuns;
    EXPECT_EQ(r.runnersAtFinish, 0);
    int deaths = 0;
    for (const auto& [cause, n] : r.deaths) deaths += n;
    EXPECT_GE(deaths, 1);
    EXPECT_EQ(s.game().levelManager->CurrentGameLevel(), kLevel);
    // One loss raises the counter from 0 to 1, while the level itself stays.
    EXPECT_EQ(s.game().levelManager->CurrentRelativeLevel, 1);
    EXPECT_EQ(pilot.PlayLevel().level, kLevel);
  }
  // Without this the test would pass even if every seed won and none of the checks above ran.
  EXPECT_EQ(lostRuns, 1);
}

TEST(PlayThrough, SameSeedSameGame) {
  // Each call builds its own session, bot and pilot, so the seed is all the two runs share.
  auto run = [](std::uint64_t seed) {
    GameOptions o;
    o.seed = seed;
    bot::Session s(o);
    auto bot = bot::MakeBot("steer");
    bot::Pilot pilot(s, *bot);
    const bot::LevelReport r = pilot.PlayLevel();
    // The times are compared exactly, so even a single frame of difference shows.
    return std::make_tuple(r.won, r.seconds, r.gems, r.runnersAtFinish, r.deaths);
  };
  EXPECT_EQ(run(7), run(7));
}

}  // namespace
}  // namespace vexa::test
