// A long-lived game (the window, or a tool playing many attempts in one process): every attempt it
// keeps replays to the same end on a game just started, whatever the attempts before it left.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "automation/bot/Bot.h"
#include "automation/bot/Pilot.h"
#include "automation/replay/AttemptKeeper.h"
#include "automation/replay/Checker.h"
#include "automation/replay/ReplayGzip.h"
#include "platform/services/AdSettings.h"
#include "support/ScratchFolder.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;
using replay::AttemptKeeper;

struct Stretch {
  const char* bot;
  int attempts;
};

struct Game {
  GameOptions options;
  std::map<std::string, std::string> tuning;
  // Before each attempt's start press, on its home screen (attempts count from 1).
  std::function<void(bot::Session&, int attempt)> onHome;
};

// Plays the stretches in a row in one game, its keeper watching, then checks every kept replay on
// a fresh game; returns the replays in the order they were played.
std::vector<replay::Replay> PlayAndCheck(const Game& game, std::initializer_list<Stretch> stretches) {
  vxtest::ScratchFolder dir("vexa-long-lived");
  int played = 0;
  {
    bot::Session session(game.options);
    const auto& tuning = game.tuning;
    if (!tuning.empty()) {
      session.RemoteConfig(tuning);
      session.Frame();
    }
    AttemptKeeper keeper(session, dir.path());
    for (const Stretch& s : stretches) {
      auto player = bot::MakeBot(s.bot);
      bot::Pilot pilot(session, *player);
      for (int i = 0; i < s.attempts; ++i, ++played) {
        if (game.onHome) game.onHome(session, played + 1);
        EXPECT_EQ(pilot.PlayLevel().error, "");
      }
    }
  }
  std::vector<replay::Replay> replays;
  for (int n = 1; n <= played; ++n) {
    const fs::path file = dir.path() / AttemptKeeper::FileName(n);
    SCOPED_TRACE(file.filename().string());
    replay::ReadResult read = replay::Read(file, false);
    if (!read.replay) {
      ADD_FAILURE() << read.error;
      continue;
    }
    const replay::CheckResult c = replay::Check(*read.replay);
    EXPECT_TRUE(c.same) << "level " << read.replay->header.level << " diverged at frame " << c.divergedAt << " of "
                        << read.replay->end.frame;
    replays.push_back(std::move(*read.replay));
  }
  return replays;
}

// Ten levels of physics behind it before the box patterns of bonus level 11, and a level lost
// and played again on the way.
TEST(LongLivedGame, EveryAttemptReplaysExactlyAfterManyLevelsAndRetries) {
  const std::vector<replay::Replay> replays =
      PlayAndCheck(Game{}, {{"steer", 4}, {"straight", 2}, {"steer", 7}});
  ASSERT_EQ(replays.size(), 13u);
  bool retried = false;
  for (std::size_t i = 1; i < replays.size(); ++i)
    retried |= replays[i - 1].end.status == "Lose" && replays[i].header.level == replays[i - 1].header.level;
  EXPECT_TRUE(retried) << "no level was lost and played again";
  EXPECT_GE(replays.back().header.level, 11);
}

// A remote time scale other than the shipped one: the physics steps no longer fall one to a frame,
// so each level must count them from its own start.
TEST(LongLivedGame, AttemptsReplayExactlyUnderARemoteTimeScale) {
  const std::vector<replay::Replay> replays = PlayAndCheck(Game{{}, {{"rc_ts", "1"}}, {}}, {{"steer", 3}, {"straight", 1}});
  ASSERT_EQ(replays.size(), 4u);
  EXPECT_EQ(replays.front().header.tuning.at("rc_ts"), "1");
}

// The purple boxes' video taken the moment a level's home screen opens, in a game with ads that
// has run two levels: the offer must stand as it stood when recorded, and its refresh must tick
// on the same frames.
TEST(LongLivedGame, AnAdOfferTakenAsTheLevelOpensReplaysExactly) {
  Game game;
  game.options.ads = vx::AdSettings{};
  int taken = 0;
  game.onHome = [&](bot::Session& s, int attempt) {
    if (attempt < 3 || !s.PressWidget("EarnPurpleBoxButton").empty()) return;
    s.Step(0.5);
    if (s.FinishAd(true).empty()) ++taken;
  };
  const std::vector<replay::Replay> replays = PlayAndCheck(game, {{"steer", 4}});
  EXPECT_EQ(replays.size(), 4u);
  EXPECT_GE(taken, 1);
}

}  // namespace
}  // namespace vexa
