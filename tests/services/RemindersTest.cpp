// The return reminders as the game schedules them: 19:00 local on days 1, 3, 4 and 5, across
// clock changes, replaced at each start and refreshed with the level reached.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "assets/GameApp.h"
#include "automation/bot/Bot.h"
#include "automation/bot/Pilot.h"
#include "automation/bot/Session.h"
#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/services/Notifications.h"
#include "platform/services/Services.h"
#include "platform/storage/PrefStore.h"
#include "progression/LevelManager.h"
#include "support/ScratchFolder.h"
#include "support/ZoneGuard.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;

// A game whose clock reads `utcNow` and follows the process's time zone when it starts.
GameOptions Unstarted(std::optional<fs::path> dataDir = std::nullopt) {
  // Holding back the first frame leaves a gap between construction and start, in which a test can
  // set the clock, the saved level or a replacement service. The first Frame() after that
  // schedules the reminders, so whatever must shape them has to be in place before it.
  GameOptions o;
  o.dataDir = std::move(dataDir);
  o.runFirstFrame = false;
  return o;
}

// Starts the game at a chosen moment. The clock and the zone are both set before Frame(), because
// that frame works out the fire times from them. The text must parse, since the result is
// dereferenced directly.
void StartAt(GameApp& app, const std::string& utcNow) {
  app.virtualClock()->SetUtc(*vx::ParseDateTime(utcNow));
  app.virtualClock()->FollowSystemTimeZone();
  app.Frame();
}

// Keeps the order of the pending list, so a result can be compared position by position with the
// expected times.
std::vector<std::string> FireTimesUtc(const vx::Notifications& n) {
  std::vector<std::string> out;
  for (const auto& p : n.pending()) out.push_back(vx::FormatDateTime(p.notification.fireTime));
  return out;
}

// One row of the table: the zone goes into TZ, and the start and the expected times are in UTC, so
// the expectations themselves don't depend on any zone rule.
struct ZoneCase {
  const char* zone;
  const char* startUtc;
  std::vector<std::string> fireUtc;  // ids 1 to 4: 19:00 local on days 1, 3, 4 and 5
};

// GoogleTest finds this overload by argument lookup and prints the zone and start in a failure,
// instead of the raw bytes of the struct.
void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.zone << " at " << c.startUtc << " UTC"; }

class ReminderTimes : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(ReminderTimes, AreNineteenHundredLocalOnTheDaysAfterTheLocalToday) {
  const ZoneCase& c = GetParam();
  // The guard must come before StartAt, which makes the clock follow the process's zone. Declared
  // before the app, it also outlives it, so TZ is put back only after the game is gone.
  vxtest::ZoneGuard zone(c.zone);
  GameApp app(Unstarted());
  StartAt(app, c.startUtc);
  const vx::Notifications& n = *app.services().notifications;
  // This has to be an ASSERT: the loop below indexes four entries and must not run on a shorter
  // list.
  ASSERT_EQ(n.pending().size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(n.pending()[i].id, i + 1);
  EXPECT_EQ(FireTimesUtc(n), c.fireUtc);
}

// In the first New York case the game starts at noon local time on 6 March. Day 1 is the 7th,
// still five hours behind UTC, so 19:00 becomes 00:00 UTC on the 8th. Day 3 is the 9th, after the
// change to four hours, so 19:00 becomes 23:00 UTC on the same date.
INSTANTIATE_TEST_SUITE_P(AcrossClockChanges, ReminderTimes,
                         ::testing::Values(
                             // Clocks go forward on 29 March: 19:00 is 18:00 UTC before, 17:00 after.
                             ZoneCase{"Europe/Berlin",
                                      "2026-03-27 10:00:00",
                                      {"2026-03-28 18:00:00", "2026-03-30 17:00:00", "2026-03-31 17:00:00",
                                       "2026-04-01 17:00:00"}},
                             // 00:30 on the 24th in Berlin is still the 23rd in UTC: the local date counts.
                             ZoneCase{"Europe/Berlin",
                                      "2026-10-23 22:30:00",
                                      {"2026-10-25 18:00:00", "2026-10-27 18:00:00", "2026-10-28 18:00:00",
                                       "2026-10-29 18:00:00"}},
                             ZoneCase{"America/New_York",
                                      "2026-03-06 17:00:00",
                                      {"2026-03-08 00:00:00", "2026-03-09 23:00:00", "2026-03-10 23:00:00",
                                       "2026-03-11 23:00:00"}},
                             // 22:00 on 30 October in New York; clocks go back on 1 November.
                             ZoneCase{"America/New_York",
                                      "2026-10-31 02:00:00",
                                      {"2026-10-31 23:00:00", "2026-11-03 00:00:00", "2026-11-04 00:00:00",
                                       "2026-11-05 00:00:00"}},
                             // Lord Howe moves by half an hour: +11 to +10:30 on 5 April, back on 4 October.
                             ZoneCase{"Australia/Lord_Howe",
                                      "2026-04-03 00:00:00",
                                      {"2026-04-04 08:00:00", "2026-04-06 08:30:00", "2026-04-07 08:30:00",
                                       "2026-04-08 08:30:00"}},
                             ZoneCase{"Australia/Lord_Howe",
                                      "2026-10-02 00:00:00",
                                      {"2026-10-03 08:30:00", "2026-10-05 08:00:00", "2026-10-06 08:00:00",
                                       "2026-10-07 08:00:00"}},
                             // Late in the evening is still today: tomorrow's 19:00 is the first.
                             ZoneCase{"UTC",
                                      "2026-06-10 23:59:59",
                                      {"2026-06-11 19:00:00", "2026-06-13 19:00:00", "2026-06-14 19:00:00",
                                       "2026-06-15 19:00:00"}}),
                         [](const auto& info) {
                           std::string name = info.param.zone;
                           // Parameterised test names may hold only letters, digits and
                           // underscores, so the slash in a zone name is replaced. The cast
                           // matters because isalnum is undefined for negative char values.
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           // Zones occur more than once in the table and test names must be
                           // unique, hence the index: Europe/Berlin gives Europe_Berlin_0 and
                           // Europe_Berlin_1.
                           return name + "_" + std::to_string(info.index);
                         });

TEST(Reminders, TheChannelIsRegisteredAndTheTextNamesTheLevelAtStart) {
  GameApp app(Unstarted());
  // Written before the first frame, because the texts scheduled there take the level from this
  // preference.
  app.prefs().SetInt("CurrentGameLevel", 12);
  app.Frame();
  const vx::Notifications& n = *app.services().notifications;
  ASSERT_EQ(n.channels().size(), 1u);
  EXPECT_EQ(n.channels()[0].id, "Android_Notifications");
  EXPECT_EQ(n.channels()[0].name, "Default Channel");
  EXPECT_EQ(n.channels()[0].importance, 3);
  EXPECT_EQ(n.channels()[0].description, "Generic notifications");
  ASSERT_EQ(n.pending().size(), 4u);
  for (const auto& p : n.pending()) {
    EXPECT_EQ(p.channel, "Android_Notifications");
    EXPECT_EQ(p.notification.title, "Vexa");
    EXPECT_EQ(p.notification.text, "You can do better than Level 12. Come back for more!");
  }
}

TEST(Reminders, StartingTwiceOnOneDayLeavesFourPendingInTheDataFolder) {
  const vxtest::ScratchFolder dir("vexa-reminders");
  {
    // The inner scope destroys the first game before the second opens the same folder, as a real
    // restart would.
    GameApp first(Unstarted(dir.path()));
    StartAt(first, "2026-05-01 08:00:00");
  }
  GameApp second(Unstarted(dir.path()));
  // Twelve hours later on the same date, and past 19:00. The local today is unchanged, so the
  // second start must replace the first four reminders with four for the same days, not add up to
  // eight.
  StartAt(second, "2026-05-01 20:00:00");
  EXPECT_EQ(second.services().notifications->pending().size(), 4u);
  std::string error;
  // Reads the file back apart from the running service, so this checks what was saved and not just
  // what is held in memory.
  const auto stored = vx::Notifications::ReadFile(dir.path() / vx::Notifications::kFileName, &error);
  ASSERT_TRUE(stored) << error;
  ASSERT_EQ(stored->pending.size(), 4u);
  EXPECT_EQ(vx::FormatDateTime(stored->pending[0].notification.fireTime), "2026-05-02 19:00:00");
  EXPECT_EQ(stored->channels.size(), 1u);
}

// A level won during the run shows in the reminders once the game goes to the background or
// quits; until then they keep the level of the start.
TEST(Reminders, GoingToTheBackgroundOrQuittingRefreshesTheLevelInTheText) {
  bot::Session session;
  auto bot = bot::MakeBot("steer");
  bot::Pilot pilot(session, *bot);
  const vx::Notifications& n = *session.app().services().notifications;
  const bot::LevelReport report = pilot.PlayLevel();
  ASSERT_TRUE(report.won) << report.error;
  // Shows that the win really raised the level to 2. Without it, the unchanged "Level 1" text
  // checked next would prove nothing.
  const int reached = session.game().levelManager->CurrentGameLevel();
  ASSERT_EQ(reached, 2);
  EXPECT_EQ(n.pending().at(0).notification.text, "You can do better than Level 1. Come back for more!");

  session.scene().NotifyPause(true);
  // The count stays at four because the refresh replaces the pending reminders instead of adding
  // new ones.
  ASSERT_EQ(n.pending().size(), 4u);
  for (const auto& p : n.pending())
    EXPECT_EQ(p.notification.text, "You can do better than Level 2. Come back for more!");

  // Raises the level without playing, so that the quit below has a new number to show. The resume
  // in between must leave the text at level 2.
  session.game().levelManager->SetCurrentGameLevel(5);
  session.scene().NotifyPause(false);  // coming back changes nothing
  EXPECT_EQ(n.pending().at(0).notification.text, "You can do better than Level 2. Come back for more!");
  session.scene().NotifyQuit();
  // Looks at the last reminder where the checks before looked at the first, so a refresh that
  // stopped early would be noticed.
  EXPECT_EQ(n.pending().at(3).notification.text, "You can do better than Level 5. Come back for more!");
}

TEST(Reminders, ADueReminderIsShownOnceWhileTheGameRuns) {
  const vxtest::ScratchFolder dir("vexa-reminders");
  GameApp app(Unstarted(dir.path()));
  StartAt(app, "2026-05-01 08:00:00");
  vx::Notifications& n = *app.services().notifications;
  std::vector<int> shown;
  // Stands in for the system's display: it records the id and returns true to report the reminder
  // as shown.
  n.presenter = [&](const vx::PendingNotification& p) {
    shown.push_back(p.id);
    return true;
  };
  // One second before the first reminder is due; the frame must show nothing.
  app.virtualClock()->SetUtc(*vx::ParseDateTime("2026-05-02 18:59:59"));
  app.Frame();
  EXPECT_TRUE(shown.empty());
  app.virtualClock()->SetUtc(*vx::ParseDateTime("2026-05-02 19:00:01"));
  // Two frames run after the due time. The first shows reminder 1, and the second would show it
  // again if it were still pending.
  app.Frame();
  app.Frame();
  EXPECT_EQ(shown, std::vector<int>{1});
  EXPECT_EQ(n.pending().size(), 3u);
  // The shown reminder must leave the file as well, or a later start from this folder could find
  // it still pending.
  const auto stored = vx::Notifications::ReadFile(dir.path() / vx::Notifications::kFileName, nullptr);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->pending.size(), 3u);
}

// Names one service call to break. The function sets the matching switch in the settings, and the
// count is how many reminders should still be pending at the end.
struct FailureCase {
  const char* name;
  void (*apply)(vx::Notifications::Settings&);
  std::size_t pending;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailingService : public ::testing::TestWithParam<FailureCase> {};

// The game checks nothing the service answers: it starts and plays on whatever fails.
TEST_P(FailingService, LeavesTheGameRunning) {
  std::vector<std::string> warnings;
  // Keeps just the notification lines, and holds on to the previous sink so that it can be put
  // back.
  auto old = vx::SetLogSink([&](std::string_view l) {
    if (l.find("Notifications:") != std::string_view::npos) warnings.emplace_back(l);
  });
  GameApp app(Unstarted());
  vx::Notifications::Settings s;
  GetParam().apply(s);
  // Swapped in before the first frame, so start-up already runs against the failing service.
  app.services().notifications = std::make_unique<vx::Notifications>(s);
  app.Frame();
  app.game().Play();
  app.RunFor(1.0);
  // Going to the background refreshes the reminders, so the service is also used once more during
  // play.
  app.scene().NotifyPause(true);
  // The sink refers to the local list of warnings, so it must be replaced before this function
  // returns. No ASSERT may come before this line, as it would leave early and skip the restore.
  vx::SetLogSink(old);
  EXPECT_EQ(app.game().status, GameStatus::Playing);
  EXPECT_EQ(app.services().notifications->pending().size(), GetParam().pending);
  EXPECT_FALSE(warnings.empty());
}

// The lambdas capture nothing, which lets them convert to the plain function pointer in
// FailureCase. The names serve as test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    EachCall, FailingService,
    ::testing::Values(FailureCase{"Register", [](auto& s) { s.failRegister = true; }, 0},
                      FailureCase{"Send", [](auto& s) { s.failSend = true; }, 0},
                      // Sends still replace by id, so a refused cancel leaves four, not eight.
                      FailureCase{"Cancel", [](auto& s) { s.failCancel = true; }, 4},
                      // The data folder is a file: nothing can be kept, the reminders still stand.
                      FailureCase{"Save", [](auto& s) { s.dataFolder = "/proc/self/status/vexa"; }, 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexa
