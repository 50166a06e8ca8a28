// The local analytics, social and review stand-ins. (Kept with the game's service tests: the
// engine-side services folder shares this binary's name.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/Clock.h"
#include "platform/services/Analytics.h"
#include "platform/services/EventLog.h"
#include "platform/services/ReviewService.h"
#include "platform/services/SocialSdk.h"

namespace vx {
namespace {

// Checks the local replacements for analytics, social events and store reviews by what they write
// to disk, hold in memory and hand to callbacks. Tests that need files work in a temporary folder,
// and log files are read back as one JSON value per line while the writer is still alive. Time
// comes from a virtual clock where exact stamps or rotation matter. Remote configuration updates
// wait in a main-thread queue, so a test must drain it before a subscriber hears of them, whereas
// the social and review callbacks run directly.
struct TempDir {
  // The process id keeps test processes running side by side apart. Within one process the path is
  // the same each time, so only one of these may be alive at once.
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vexa-standins-" + std::to_string(::getpid()));
  TempDir() {
    // Leftovers under the same process id are cleared first, since the logs append and old lines
    // would upset the counts.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  // A missing file gives an empty list, because reading from an unopened stream ends the loop at
  // once. A blank or cut-off line makes the parser throw, which fails the test.
  std::vector<nlohmann::json> Lines(const char* file) const {
    std::vector<nlohmann::json> out;
    std::ifstream in(path / file);
    for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
    return out;
  }
};

TEST(AnalyticsStandIn, ProgressionEventsGoToTheLogFileOneLineEach) {
  TempDir dir;
  MainThreadQueue q;
  auto clock = std::make_shared<VirtualClock>(MakeDateTime(2026, 3, 4, 5, 6, 7));
  Analytics a(q, {dir.path, std::nullopt, clock});
  a.SendProgressionEvent(ProgressionStatus::Start, "Level1");
  a.SendProgressionEvent(ProgressionStatus::Fail, "Level1");
  // Moving the clock from 05:06:07 by 1.25 seconds gives the stamp 05:06:08.250 on the third line,
  // which shows that milliseconds are kept.
  clock->Advance(1.25);
  a.SendProgressionEvent(ProgressionStatus::Complete, "Level2");
  const auto lines = dir.Lines("analytics.jsonl");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["time"], "2026-03-04T05:06:07.000Z");
  EXPECT_EQ(lines[2]["time"], "2026-03-04T05:06:08.250Z");
  EXPECT_EQ(lines[0]["status"], "start");
  EXPECT_EQ(lines[1]["status"], "fail");
  EXPECT_EQ(lines[2]["status"], "complete");
  EXPECT_EQ(lines[2]["name"], "Level2");
  EXPECT_EQ(a.EventNames(ProgressionStatus::Fail), std::vector<std::string>{"Level1"});
  // A second run appends.
  Analytics again(q, {dir.path, std::nullopt, clock});
  again.SendProgressionEvent(ProgressionStatus::Start, "Level2");
  // Three lines from the first object and one from the second: opening the log again must not
  // empty it.
  EXPECT_EQ(dir.Lines("analytics.jsonl").size(), 4u);
}

TEST(AnalyticsStandIn, MemoryOnlyProfileKeepsEventsInMemory) {
  MainThreadQueue q;
  // Default settings name no folder, so the events can only be checked through the object itself.
  Analytics a(q, {});
  a.SendProgressionEvent(ProgressionStatus::Start, "Level3");
  ASSERT_EQ(a.progressionEvents().size(), 1u);
  EXPECT_EQ(a.progressionEvents()[0].name, "Level3");
}

TEST(AnalyticsStandIn, RemoteConfigurationIsAnObjectOfText) {
  std::string why;
  // Text is taken as it is, while numbers and booleans become their JSON spelling, so 1.5 turns
  // into "1.5" and true into "true".
  auto ok = Analytics::ParseRemoteConfig(R"({"rc_msc": "3", "rc_ts": 1.5, "rc_af": 0, "flag": true})", &why);
  ASSERT_TRUE(ok) << why;
  EXPECT_EQ(ok->at("rc_msc"), "3");
  EXPECT_EQ(ok->at("rc_ts"), "1.5");
  EXPECT_EQ(ok->at("rc_af"), "0");
  EXPECT_EQ(ok->at("flag"), "true");
  // Refused are empty input, a top level that is not an object, values that are null, an object or
  // an array, and broken JSON.
  for (const char* bad : {"", "[]", "3", "{\"a\": null}", "{\"a\": {\"b\": 1}}", "{\"a\": [1]}", "{oops"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Analytics::ParseRemoteConfig(bad, &why));
    EXPECT_FALSE(why.empty());
  }
}

TEST(AnalyticsStandIn, UpdatesReachSubscribersOnlyOnTheMainThread) {
  TempDir dir;
  std::ofstream(dir.path / "tuning.json") << R"({"rc_fel": "12"})";
  MainThreadQueue q;
  Analytics a(q, {std::nullopt, dir.path / "tuning.json", nullptr});
  int heard = 0;
  std::string seen;
  a.SubscribeRemoteConfigUpdated([&] {
    ++heard;
    // Reading the value inside the callback shows that the new configuration is already in place
    // when subscribers are told.
    seen = a.GetRemoteValueAsText("rc_fel", "-");
  });
  a.Initialize();
  EXPECT_EQ(heard, 0) << "delivered by the main-thread queue, not at once";
  q.Drain();
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(seen, "12");
  EXPECT_EQ(a.GetRemoteValueAsText("rc_msc", "-"), "-");
  a.Initialize();
  q.Drain();
  EXPECT_EQ(heard, 1) << "initialised once";
}

TEST(AnalyticsStandIn, AMissingOrMalformedFileChangesNothing) {
  TempDir dir;
  std::ofstream(dir.path / "bad.json") << "[1, 2]";
  MainThreadQueue q;
  Analytics a(q, {});
  int heard = 0;
  a.SubscribeRemoteConfigUpdated([&] { ++heard; });
  a.SetRemoteConfig({{"rc_msc", "4"}});
  // This delivers the one valid update first, so a count above 1 after the second drain could only
  // come from a failed load.
  q.Drain();
  EXPECT_FALSE(a.LoadRemoteConfigFile(dir.path / "bad.json"));
  EXPECT_FALSE(a.LoadRemoteConfigFile(dir.path / "missing.json"));
  q.Drain();
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(a.GetRemoteValueAsText("rc_msc", "-"), "4");
}

TEST(SocialStandIn, InitialisesOnceAndLogsAppEvents) {
  TempDir dir;
  SocialSdk s(dir.path);
  EXPECT_FALSE(s.IsInitialized());
  int completions = 0;
  s.Init([&] { ++completions; });
  EXPECT_TRUE(s.IsInitialized());
  // The count is already 1 when Init returns, so the completion does not wait for a queue.
  EXPECT_EQ(completions, 1);
  s.LogAppEvent("fb_mobile_level_achieved", 4.f, {{"fb_level", "4"}});
  const auto lines = dir.Lines("social.jsonl");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], "fb_mobile_level_achieved");
  EXPECT_EQ(lines[0]["valueToSum"], 4.0);
  EXPECT_EQ(lines[0]["parameters"]["fb_level"], "4");
  EXPECT_TRUE(lines[0].contains("time"));
}

// A log that would pass its size becomes <name>.1 and starts again: never more than two files,
// no line split between them.
TEST(EventLogRotation, RotatesAtTheSizeAndKeepsOneOlderFile) {
  TempDir dir;
  auto clock = std::make_shared<VirtualClock>(MakeDateTime(2026, 1, 1));
  EventLog log(dir.path, "events.jsonl", clock, 200);
  int written = 0;
  // The counter outlives the loop, so the last record written is number 19, which must end the
  // current file.
  for (; written < 20; ++written) ASSERT_TRUE(log.Append({{"n", written}}));
  const auto current = dir.Lines("events.jsonl");
  const auto older = dir.Lines("events.jsonl.1");
  ASSERT_FALSE(current.empty());
  ASSERT_FALSE(older.empty());
  EXPECT_LE(std::filesystem::file_size(dir.path / "events.jsonl"), 200u);
  EXPECT_LE(std::filesystem::file_size(dir.path / "events.jsonl.1"), 200u);
  EXPECT_EQ(current.back()["n"], written - 1);
  // The older file's last number is directly followed by the current file's first, so rotation
  // neither loses nor repeats a record.
  EXPECT_EQ(older.back()["n"].get<int>() + 1, current.front()["n"].get<int>());
  EXPECT_FALSE(std::filesystem::exists(dir.path / "events.jsonl.2"));
}

TEST(ReviewStandIn, AnswersNotAvailableAndRunsCompletionActions) {
  ReviewService r;
  ReviewOperation op = r.RequestReviewFlow();
  EXPECT_TRUE(op.isDone());
  EXPECT_EQ(op.error(), ReviewErrorCode::NotAvailable);
  int calls = 0;
  op.OnCompleted([&](const ReviewOperation& o) {
    ++calls;
    EXPECT_EQ(o.error(), ReviewErrorCode::NotAvailable);
  });
  EXPECT_EQ(calls, 1) << "an operation already done runs the action at once";
  // An operation made directly starts unfinished, so its action is held until Complete is called.
  ReviewOperation pending;
  pending.OnCompleted([&](const ReviewOperation&) { ++calls; });
  EXPECT_EQ(calls, 1);
  pending.Complete(ReviewErrorCode::NoError);
  // The second completion is ignored: the action has run once, taking the count from 1 to 2, and
  // the first result stays.
  pending.Complete(ReviewErrorCode::Failed);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(pending.error(), ReviewErrorCode::NoError) << "completes once";
  // Only the flow requested from the service counts, not the operation made by hand.
  EXPECT_EQ(r.requests(), 1);
}

}  // namespace
}  // namespace vx
