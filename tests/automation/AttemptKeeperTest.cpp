// The game's own replays: the last attempts kept in their folder, each replaying to its end, and a
// disk that refuses them never stopping the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "automation/bot/Bot.h"
#include "automation/bot/Pilot.h"
#include "automation/replay/AttemptKeeper.h"
#include "automation/replay/Checker.h"
#include "automation/replay/ReplayGzip.h"
#include "game/GameManager.h"
#include "progression/LevelManager.h"
#include "support/LogCatcher.h"
#include "support/ScratchFolder.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;
using replay::AttemptKeeper;

// Plays `attempts` levels with the steering bot, the keeper watching.
void Play(bot::Session& session, int attempts) {
  auto player = bot::MakeBot("steer");
  bot::Pilot pilot(session, *player);
  for (int i = 0; i < attempts; ++i) ASSERT_EQ(pilot.PlayLevel().error, "");
}

TEST(AttemptKeeper, KeepsTheLastTwentyAttemptsNumberedOnAcrossRuns) {
  vxtest::ScratchFolder dir("vexa-attempts");
  const fs::path folder = dir.path() / "replays";
  // A leftover of another name is no attempt: neither counted nor removed.
  fs::create_directories(folder);
  std::ofstream(folder / "notes.txt") << "mine";
  {
    bot::Session session;
    AttemptKeeper keeper(session, folder);
    Play(session, 25);
  }
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::vector<std::string> want;
  for (int n = 6; n <= 25; ++n) want.push_back(AttemptKeeper::FileName(n).string());
  want.push_back("notes.txt");
  EXPECT_EQ(names, want);

  std::vector<std::uintmax_t> sizes;
  for (int n = 6; n <= 25; ++n) {
    const fs::path file = folder / AttemptKeeper::FileName(n);
    SCOPED_TRACE(file.filename().string());
    const replay::ReadResult read = replay::Read(file, false);
    ASSERT_TRUE(read.replay) << read.error;
    EXPECT_TRUE(read.replay->end.status == "Win" || read.replay->end.status == "Lose") << read.replay->end.status;
    sizes.push_back(fs::file_size(file));
  }
  EXPECT_LT(*std::max_element(sizes.begin(), sizes.end()), 50u * 1024u);

  // A game started again goes on from the newest number, and its first attempt replays exactly
  // (later ones of a long-lived game may not: its physics world has a history no replay holds).
  {
    bot::Session again;  // one game at a time: the game's managers are the process's
    AttemptKeeper keeper(again, folder);
    Play(again, 1);
  }
  EXPECT_FALSE(fs::exists(folder / AttemptKeeper::FileName(6)));
  const replay::ReadResult first = replay::Read(folder / AttemptKeeper::FileName(26), false);
  ASSERT_TRUE(first.replay) << first.error;
  EXPECT_TRUE(replay::Check(*first.replay).same);
}

// Refuses every rename, as a full or read-only disk does at the last step of a write.
class RenameFails final : public vx::ForwardingFileSystem {
 public:
  std::error_code Rename(const fs::path&, const fs::path&) override {
    return std::make_error_code(std::errc::no_space_on_device);
  }
};

TEST(AttemptKeeper, ADiskThatRefusesTheReplaysCostsOnlyThemAndSaysSoOnce) {
  vxtest::ScratchFolder dir("vexa-attempts");
  vxtest::LogCatcher log;
  bot::Session session;
  {
    AttemptKeeper keeper(session, dir.path(), std::make_shared<RenameFails>());
    Play(session, 3);
  }
  EXPECT_GE(session.game().levelManager->CurrentGameLevel(), 2);
  EXPECT_EQ(log.Count("replays: cannot keep"), 1) << log.All();
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().extension(), ".tmp") << e.path();  // at most the write's own leftover
}

}  // namespace
}  // namespace vexa
