// The settings screen's replay button on the game that keeps its attempts: grey with an answer
// until an attempt ended, then the last attempt saved into the download folder, byte for byte the
// one kept, replaying to the same end; a folder that refuses it is said so and costs nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "automation/bot/Bot.h"
#include "automation/bot/Pilot.h"
#include "automation/replay/AttemptKeeper.h"
#include "automation/replay/Checker.h"
#include "automation/replay/ReplayGzip.h"
#include "game/GameManager.h"
#include "platform/ui/Widget.h"
#include "progression/LevelManager.h"
#include "support/LogCatcher.h"
#include "support/ScratchFolder.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;
using replay::AttemptKeeper;

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The press notice's text while it shows, else empty.
std::string Notice(bot::Session& s) {
  std::string text;
  s.scene().ForEachObject([&](vx::GameObject& o) {
    if (o.name == "PressNoticeText" && o.activeInHierarchy()) text = o.GetComponent<vx::Label>()->text;
  });
  return text;
}

// The game with its keeper, as the desktop game makes them: attempts in `dir`/replays, saved to
// `saveTo`; its calendar at 2027-01-02 01:30:00 UTC when the first attempt starts.
bot::Session& AtTheCalendar(bot::Session& s) {
  s.SetUtc(vx::DateTime{vx::Duration{1798853400000}});
  return s;
}

struct Game {
  Game(const fs::path& dir, const fs::path& saveTo)
      : keeper(AtTheCalendar(session), dir / "replays", {}, saveTo) {
    session.app().SetReplayShelf(&keeper);
  }
  ~Game() { session.app().SetReplayShelf(nullptr); }
  void PlayALevel() {
    auto player = bot::MakeBot("steer");
    bot::Pilot pilot(session, *player);
    ASSERT_EQ(pilot.PlayLevel().error, "");
  }
  // Opens the settings screen and presses the replay button; whether the button could be pressed.
  bool PressSave() {
    EXPECT_EQ(session.PressWidget("SettingsButton"), "");
    const bool pressable = session.FindButton("SaveReplayButton") != nullptr;
    EXPECT_EQ(session.PressWidget("SaveReplayButton"), "");
    return pressable;
  }
  bot::Session session;
  AttemptKeeper keeper;
};

TEST(SavedReplay, TheLastAttemptIsSavedWhereThePlayerFindsItOnceOneEnded) {
  vxtest::ScratchFolder dir("vexa-saved");
  const fs::path downloads = dir.path() / "Downloads";
  const fs::path saved = downloads / "vexa-level-1-20270102-013000.replay.gz";
  {
    Game game(dir.path(), downloads);
    EXPECT_FALSE(game.PressSave()) << "grey before any attempt";
    EXPECT_EQ(Notice(game.session), "NO ATTEMPT TO SAVE YET:\nPLAY A LEVEL FIRST");
    EXPECT_FALSE(fs::exists(downloads));
    EXPECT_EQ(game.session.PressWidget("SettingsCloseButton"), "");

    game.PlayALevel();
    ASSERT_TRUE(game.PressSave());
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(Notice(game.session), "REPLAY SAVED\n" + saved.string());
    EXPECT_EQ(Bytes(saved), Bytes(dir.path() / "replays" / AttemptKeeper::FileName(1)));
  }
  // Checked on a game of its own: one game at a time lives in a process.
  const replay::ReadResult read = replay::Read(saved, false);
  ASSERT_TRUE(read.replay) << read.error;
  EXPECT_TRUE(replay::Check(*read.replay).same);
}

TEST(SavedReplay, AFolderThatRefusesItIsSaidSoAndTheGameGoesOn) {
  vxtest::ScratchFolder dir("vexa-saved");
  const fs::path downloads = dir.path() / "Downloads";
  std::ofstream(downloads) << "a file where the folder should be";
  vxtest::LogCatcher log;
  Game game(dir.path(), downloads);
  game.PlayALevel();
  ASSERT_TRUE(game.PressSave());
  EXPECT_EQ(Notice(game.session), "THE REPLAY COULD\nNOT BE SAVED");
  EXPECT_EQ(log.Count("replays: cannot save"), 1) << log.All();
  EXPECT_EQ(game.session.PressWidget("SettingsCloseButton"), "");
  game.PlayALevel();
  EXPECT_TRUE(fs::exists(dir.path() / "replays" / AttemptKeeper::FileName(2)));
}

}  // namespace
}  // namespace vexa
