// What reaches an attempt from outside the game is in its replay: tuning arriving mid-run, the
// local time zone, the ad network's generator. Each recording checks the same, and the same file
// with that input taken out goes another way, so each input is shown to matter.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "automation/ScriptRunner.h"
#include "automation/replay/Checker.h"
#include "automation/replay/Attempt.h"
#include "automation/replay/ProtocolRecording.h"
#include "game/GameManager.h"
#include "support/ZoneGuard.h"
#include "platform/services/AdSettings.h"

namespace vexa {
namespace {

using replay::Event;
using replay::Replay;

// Plays the script's lines on a session and hands back the attempt between record_start and
// record_stop; `setUp` runs on the session first (the device's zone, say). A line starting with
// "?" may be refused (a video pressed for when none is loaded: whether one is, is the point).
Replay Record(GameOptions options, const std::vector<std::string>& lines,
              const std::function<void(bot::Session&)>& setUp = {}) {
  bot::Session session(options);
  if (setUp) setUp(session);
  ScriptRunner runner(session);
  runner.recording = replay::ProtocolRecording(session, nullptr);
  std::string text;
  for (const std::string& line : lines) {
    const bool mayFail = line.starts_with("?");
    const nlohmann::json reply = runner.HandleLine(mayFail ? line.substr(1) : line);
    if (!mayFail) {
      EXPECT_NE(reply.value("ok", true), false) << line << " -> " << reply.dump();
    }
    if (reply.contains("replay")) text = reply.at("replay").get<std::string>();
  }
  replay::ReadResult read = replay::FromText(text, false);
  EXPECT_TRUE(read.replay) << read.error;
  return read.replay ? *read.replay : Replay{};
}

// A level's run from a press on the road to its end.
std::vector<std::string> LevelRun(std::vector<std::string> middle, int level = 6) {
  std::vector<std::string> lines{R"({"cmd":"set_pref","key":"CurrentGameLevel","value":)" + std::to_string(level) + "}",
                                 R"({"cmd":"reset"})", R"({"cmd":"record_start"})", R"({"cmd":"tap","x":0.5,"y":0.1})"};
  lines.insert(lines.end(), middle.begin(), middle.end());
  lines.push_back(R"({"cmd":"run_until","status":["Win","Lose"],"timeout":120})");
  lines.push_back(R"({"cmd":"record_stop"})");
  return lines;
}

// The first hash after the frame an event acts in.
std::int64_t FirstHashAfter(const Replay& r, std::int64_t frame) {
  for (const replay::Hash& h : r.hashes)
    if (h.frame > frame) return h.frame;
  return r.end.frame;
}

// The time scale changes at once, and auto fire is read at every shot: both reach the running
// level, so the update is an event at the frame the game heard it.
TEST(ReplayInputs, TuningArrivingMidAttemptIsReplayedAtItsFrame) {
  const struct {
    const char* key;
    const char* value;
  } cases[] = {{"rc_ts", "2"}, {"rc_af", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const Replay r = Record({}, LevelRun({R"({"cmd":"step","seconds":3})",
                                     std::string(R"({"cmd":"remote_config","values":{")") + c.key + R"(":")" +
                                         c.value + R"("}})"}));
    const auto it = std::find_if(r.events.begin(), r.events.end(),
                                 [](const Event& e) { return e.kind == Event::Kind::Tuning; });
    ASSERT_NE(it, r.events.end());
    EXPECT_EQ(it->values.at(c.key), c.value);
    EXPECT_TRUE(replay::Check(r).same);

    Replay without = r;
    std::erase_if(without.events, [](const Event& e) { return e.kind == Event::Kind::Tuning; });
    const replay::CheckResult differs = replay::Check(without);
    EXPECT_FALSE(differs.same);
    // Nothing before the update can differ.
    EXPECT_EQ(differs.divergedAt, FirstHashAfter(r, it->frame));
  }
}

// A pause mid-run schedules the reminders for 19:00 local on the days ahead. Recorded nine hours
// ahead of UTC, or in Berlin two days before its clocks go forward, the replay is watched in UTC
// and schedules them at the same instants; without the zone (or its change) it goes another way.
TEST(ReplayInputs, TheTimeZoneDecidesTheRemindersAPauseSchedules) {
  const struct {
    const char* name;
    std::function<void(bot::Session&)> device;
    std::function<void(vx::ZoneTable&)> strip;  // what a replay without it would know
  } cases[] = {
      {"nine hours ahead", [](bot::Session& s) { s.app().virtualClock()->UseZone({std::chrono::hours{9}, {}}); },
       [](vx::ZoneTable& z) { z.offset = {}; }},
      {"Berlin before the change",
       [](bot::Session& s) {
         s.app().virtualClock()->SetUtc(*vx::ParseDateTime("2026-03-27 10:00:00"));
         s.app().virtualClock()->FollowSystemTimeZone();
       },
       [](vx::ZoneTable& z) { z.changes.clear(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Replay r;
    {
      const vxtest::ZoneGuard berlin("Europe/Berlin");
      r = Record({},
                 LevelRun({R"({"cmd":"step","seconds":2})", R"({"cmd":"pause"})", R"({"cmd":"step","seconds":1})",
                           R"({"cmd":"resume"})", R"({"cmd":"key","key":"escape"})"},
                          2),
                 c.device);
    }
    const vxtest::ZoneGuard utc("UTC");
    ASSERT_TRUE(r.header.zone);
    EXPECT_FALSE(r.end.reminders.empty());
    EXPECT_TRUE(replay::Check(r).same);

    Replay elsewhere = r;
    c.strip(*elsewhere.header.zone);
    const replay::CheckResult differs = replay::Check(elsewhere);
    EXPECT_FALSE(differs.same);
    EXPECT_EQ(differs.what, "reminders");
    EXPECT_EQ(differs.divergedAt, r.end.frame);
  }
}

// A network that fills half its loads, seeded `adSeed`; the script presses for purple-box videos
// before and during the attempt. Each video watched loads the next with a draw, so whether the
// next press gets a video (and its 100 boxes) is the generator's.
Replay VideosAttempt(std::uint64_t adSeed) {
  GameOptions options;
  std::string why;
  options.ads = vx::AdSettings::Parse("fill=0.5,seed=" + std::to_string(adSeed) + ",loadSeconds=0.2,videoSeconds=0.5",
                                      vx::AdSettings{}, &why);
  EXPECT_TRUE(options.ads) << why;
  std::vector<std::string> lines{R"({"cmd":"set_pref","key":"CurrentGameLevel","value":4})", R"({"cmd":"reset"})",
                                 // Long enough for most failed loads to be tried again until they hold an ad.
                                 R"({"cmd":"step","seconds":60})"};
  // Videos before the attempt put the network's generator ahead of a fresh one's.
  for (int i = 0; i < 10; ++i) {
    if (i == 4) lines.push_back(R"({"cmd":"record_start"})");
    lines.push_back(R"(?{"cmd":"press_widget","name":"EarnPurpleBoxButton"})");
    lines.push_back(R"({"cmd":"step","seconds":0.5})");
    lines.push_back(R"(?{"cmd":"ad_finish"})");
    // The next video is asked for ten seconds after one closes.
    lines.push_back(R"({"cmd":"step","seconds":11})");
  }
  lines.push_back(R"({"cmd":"record_stop"})");
  return Record(options, lines);
}

// (Seed 1 has all three ads loaded when the attempt starts.)
TEST(ReplayInputs, TheAdNetworksGeneratorCarriesOverIntoTheReplay) {
  const Replay r = VideosAttempt(1);
  ASSERT_TRUE(r.header.adsRandom);
  const auto watched = std::count_if(r.events.begin(), r.events.end(),
                                     [](const Event& e) { return e.kind == Event::Kind::AdFinish; });
  EXPECT_GT(watched, 1);
  EXPECT_LT(watched, 6);
  ASSERT_EQ(r.header.adsLoaded.size(), 3u);
  EXPECT_TRUE(replay::Check(r).same);

  Replay fresh = r;
  fresh.header.adsRandom.reset();
  EXPECT_FALSE(replay::Check(fresh).same);
}

// A kind not loaded when the attempt starts (a failed load waiting ten seconds to try again, or
// one still loading) stands the same in the replay's fresh game: every seed of the sweep replays
// to its end, and without the kinds' standing some go another way.
TEST(ReplayInputs, AdsNotLoadedAtTheStartStandTheSameInTheReplay) {
  int notAllLoaded = 0, divergedWithout = 0;
  for (std::uint64_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE("ad seed " + std::to_string(seed));
    const Replay r = VideosAttempt(seed);
    ASSERT_TRUE(r.header.adsStanding);
    const replay::CheckResult check = replay::Check(r);
    EXPECT_TRUE(check.same) << check.what << " at frame " << check.divergedAt;
    // With all three loaded the standing adds nothing to what is loaded.
    if (r.header.adsLoaded.size() == 3) continue;
    ++notAllLoaded;
    Replay without = r;
    without.header.adsStanding.reset();
    divergedWithout += !replay::Check(without).same;
  }
  EXPECT_GE(notAllLoaded, 2);
  EXPECT_GE(divergedWithout, 1);
}

// A load on its way when the attempt starts ends when it did, not when the fresh game's own first
// load, asked for as it started, would: whether the video pressed for is there depends on it.
TEST(ReplayInputs, ALoadOnItsWayAtTheStartEndsWhenItDid) {
  GameOptions options;
  std::string why;
  options.ads = vx::AdSettings::Parse("loadSeconds=4,videoSeconds=0.5", vx::AdSettings{}, &why);
  ASSERT_TRUE(options.ads) << why;
  const Replay r = Record(options, {R"({"cmd":"set_pref","key":"CurrentGameLevel","value":4})", R"({"cmd":"reset"})",
                                    R"({"cmd":"step","seconds":3.5})", R"({"cmd":"record_start"})",
                                    R"({"cmd":"step","seconds":2.5})",
                                    R"({"cmd":"press_widget","name":"EarnPurpleBoxButton"})",
                                    R"({"cmd":"step","seconds":0.6})", R"({"cmd":"ad_finish"})",
                                    R"({"cmd":"step","seconds":1})", R"({"cmd":"record_stop"})"});
  ASSERT_TRUE(r.header.adsStanding);
  ASSERT_TRUE(r.header.adsStanding->at(2).loadLeft);
  EXPECT_TRUE(replay::Check(r).same);

  Replay without = r;
  without.header.adsStanding.reset();
  EXPECT_FALSE(replay::Check(without).same);
}

// The home screen shows the video offer on a refresh every second of game time: a press at the
// first frame the offer is back lands only if the replay's refreshes fall where the recorded ones
// did, which its fresh game gets from the recorded game time.
TEST(ReplayInputs, TheScreensRefreshAtTheFramesTheyDidWhenRecorded) {
  GameOptions options;
  std::string why;
  options.ads = vx::AdSettings::Parse("loadSeconds=0.2,videoSeconds=0.5", vx::AdSettings{}, &why);
  ASSERT_TRUE(options.ads) << why;
  Replay r;
  {  // one game at a time: the managers are the process's
    bot::Session session(options);
    replay::Recorder recorder(session, [&] {
      session.Step(3.37);
      replay::Header h = replay::Capture(session);
      session.game().ResetScene();
      return h;
    }());
    for (int video = 0; video < 2; ++video) {
      for (int frame = 0; frame < 1200 && !session.FindButton("EarnPurpleBoxButton"); ++frame) session.Frame();
      ASSERT_EQ(session.PressWidget("EarnPurpleBoxButton"), "");
      session.Step(0.6);
      ASSERT_EQ(session.FinishAd(true), "");
    }
    r = recorder.Finish();
  }
  ASSERT_TRUE(r.header.gameTime);
  EXPECT_TRUE(replay::Check(r).same);

  Replay unaligned = r;
  unaligned.header.gameTime.reset();
  EXPECT_FALSE(replay::Check(unaligned).same);
}

// Two seconds of level 3 as the build before these inputs wrote them (format 2, none of the new
// fields).
constexpr const char* kFormat2 = R"v2({"ads":{"failLoad":0.0,"failShow":0.0,"fill":1.0,"loadSeconds":1.0,"loseClosed":0.0,"seed":1,"videoSeconds":5.0,"withholdReward":0.0},"adsLoaded":[],"format":2,"game":"0.1.0 (7804689)","level":3,"pointer":{"down":false,"x":0.0,"y":0.0},"profile":[{"key":"CurrentGameLevel","kind":"int","value":3},{"key":"lastGivenGiftDate","kind":"string","value":"2026-01-01 00:00:00"}],"random":{"inc":3,"state":5394165155800756363},"relativeLevel":0,"replay":"vexa","screen":[1080.0,1920.0],"seed":1,"tuning":{},"utc":1767225600017}
{"down":true,"e":"press","f":0,"x":540.0,"y":192.0}
{"down":false,"e":"release","f":1,"x":540.0,"y":192.0}
{"f":50,"hash":"4170ff4d5dd65b80"}
{"f":100,"hash":"ab603127f8752e3f"}
{"end":{"clock":10.854389190673828,"crowd":1,"f":107,"gems":7.699999809265137,"hash":"caf5091ee581f796","purpleBoxes":1.100000023841858,"status":"Playing"}}
)v2";

// A file of format 2 from before the new fields still reads and plays to its end; what it lacks
// leaves the replay as it played then. A file of this build with the new fields taken out (what
// that build would have written) plays to the same end.
TEST(ReplayInputs, FilesWrittenBeforeTheseInputsStillPlay) {
  const replay::ReadResult refused = replay::FromText(kFormat2, false);
  EXPECT_NE(refused.error.find("recorded by Vexa 0.1.0 (7804689)"), std::string::npos) << refused.error;
  const replay::ReadResult old = replay::FromText(kFormat2, true);
  ASSERT_TRUE(old.replay) << old.error;
  const replay::Header& h = old.replay->header;
  EXPECT_EQ(h.level, 3);
  EXPECT_FALSE(h.zone || h.adsRandom || h.adsStanding || h.reminders || h.gameTime);
  EXPECT_EQ(old.replay->end.reminders, "");
  EXPECT_EQ(replay::Check(*old.replay).end.frame, 107);

  const Replay now = Record({}, {R"({"cmd":"set_pref","key":"CurrentGameLevel","value":3})", R"({"cmd":"reset"})",
                                 R"({"cmd":"record_start"})", R"({"cmd":"tap","x":0.5,"y":0.1})",
                                 R"({"cmd":"step","seconds":2.1})", R"({"cmd":"record_stop"})"});
  std::istringstream lines(replay::ToText(now));
  std::string before;
  for (std::string line; std::getline(lines, line);) {
    nlohmann::json j = nlohmann::json::parse(line);
    for (const char* key : {"adsRandom", "adsStanding", "zone", "reminders", "time"}) j.erase(key);
    if (j.contains("end")) j["end"].erase("reminders");
    before += j.dump() + "\n";
  }
  const replay::ReadResult read = replay::FromText(before, false);
  ASSERT_TRUE(read.replay) << read.error;
  EXPECT_FALSE(read.replay->header.zone || read.replay->header.adsStanding || read.replay->header.gameTime);
  EXPECT_TRUE(replay::Check(*read.replay).same);
}

// A header's "adsStanding" of one kind.
nlohmann::json Standing(const char* kind, const char* state, nlohmann::json load, nlohmann::json retries) {
  nlohmann::json one{{"kind", kind}, {"state", state}, {"load", std::move(load)}, {"retries", std::move(retries)}};
  return {{"adsStanding", nlohmann::json::array({std::move(one)})}};
}

// The new fields are outside input like the rest: a value of the wrong shape or out of range
// refuses the file.
TEST(ReplayInputs, NewFieldsOfTheWrongShapeAreRefused) {
  using nlohmann::json;
  const replay::Replay good = *replay::FromText(kFormat2, true).replay;
  const std::string text = replay::ToText(good);
  const std::string header = text.substr(0, text.find('\n'));
  const std::string rest = text.substr(text.find('\n') + 1);
  const struct {
    const char* name;
    nlohmann::json header;  // merged over the good header
    std::string line;       // an event line put after it
    const char* message;
  } cases[] = {
      {"zone offset", {{"zone", {{"offset", 90000}, {"changes", nlohmann::json::array()}}}}, "", "zone offset out of range"},
      {"zone order", {{"zone", {{"offset", 0}, {"changes", {{2000, 3600}, {1000, 0}}}}}}, "", "out of order"},
      {"reminders", {{"reminders", "soon"}}, "", "reminders out of range"},
      {"generator", {{"adsRandom", {{"state", "x"}, {"inc", 1}}}}, "", "not a Vexa replay ("},
      {"standing kind", Standing("popup", "none", nullptr, json::array()), "", "no ad kind \"popup\""},
      {"standing state", Standing("banner", "gone", nullptr, json::array()), "", "no ad state \"gone\""},
      {"standing load", Standing("banner", "loading", {{"seconds", -1}, {"fails", ""}}, json::array()), "", "a wait out of range"},
      {"standing retry", Standing("rewarded", "failed", nullptr, json::array({1e12})), "", "a wait out of range"},
      {"standing list", {{"adsStanding", "banner"}}, "", "not a list of the ad kinds"},
      {"time", {{"time", -5}}, "", "time out of range"},
      {"tuning values", nlohmann::json::object(), R"({"f":0,"e":"tuning","values":{"rc_ts":2}})", "damaged at line 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nlohmann::json h = nlohmann::json::parse(header);
    h.update(c.header);
    const replay::ReadResult read =
        replay::FromText(h.dump() + "\n" + (c.line.empty() ? "" : c.line + "\n") + rest, true);
    EXPECT_FALSE(read.replay);
    EXPECT_NE(read.error.find(c.message), std::string::npos) << read.error;
  }
}

}  // namespace
}  // namespace vexa
