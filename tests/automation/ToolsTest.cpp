// vexa-sim as a user runs it: the script protocol, layouts and play reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "automation/ToolRun.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

namespace vexa::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Each scenario starts the built vexa-sim as a child process and judges it by its exit code,
// stdout and stderr. Exec hands the script to RunTool as stdin, Lines turns stdout into JSON
// values, and the tests then look replies up by position, so inserting a command shifts every
// index after it. Within one script the clock, preferences, touches and ads carry over from
// command to command, so the order of the lines is part of each test. Exit codes follow one
// scheme: 0 for a run that worked, 1 for a failed run or save, 2 for refused arguments.
fs::path Tool() { return BuiltTool("vexa-sim"); }

Outcome Exec(const std::string& args, const std::string& input = "") { return RunTool(Tool(), args, input); }

// Empty lines are dropped, so an index counts replies and not output lines. json::parse throws on
// anything else that is not JSON, which fails the calling test, so stdout must carry nothing but
// replies.
std::vector<json> Lines(const std::string& out) {
  std::vector<json> v;
  std::istringstream s(out);
  for (std::string line; std::getline(s, line);)
    if (!line.empty()) v.push_back(json::parse(line));
  return v;
}

class Tools : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp keeps the test body from running. BuiltTool gives an empty path when it
    // cannot find its own executable, and that does not exist either, so this case is skipped too.
    if (!fs::exists(Tool())) GTEST_SKIP() << "vexa-sim is not built next to the tests";
  }
};

TEST_F(Tools, ScriptAnswersEveryLineAndBadLinesDoNotStopIt) {
  const std::string script =
      "{\"cmd\":\"state\",\"id\":1}\n"
      "not json\n"
      "\n"
      "{\"cmd\":\"warp\"}\n"
      "{\"cmd\":\"press\",\"x\":1.5,\"y\":0.1}\n"
      "{\"cmd\":\"step\"}\n"
      "{\"cmd\":\"press_widget\",\"name\":\"NoSuchButton\"}\n"
      "{\"cmd\":\"set_pref\",\"key\":\"HealthLevel\",\"value\":3}\n"
      "{\"cmd\":\"set_pref\",\"key\":\"HealthLevel\",\"value\":99999999999}\n"
      "{\"cmd\":\"reset\"}\n"
      "{\"cmd\":\"objects\",\"container\":\"Polices\"}\n"
      "{\"cmd\":\"objects\",\"container\":\"Nowhere\"}\n"
      "{\"cmd\":\"press\",\"x\":0.5,\"y\":0.05}\n"
      "{\"cmd\":\"step\",\"frames\":2}\n"
      "{\"cmd\":\"move\",\"x\":0.6,\"y\":0.05}\n"
      "{\"cmd\":\"step\",\"frames\":1}\n"
      "{\"cmd\":\"state\"}\n"
      "{\"cmd\":\"get_pref\",\"key\":\"HealthLevel\"}\n"
      "{\"cmd\":\"get_pref\",\"key\":\"Missing\"}\n";
  const Outcome r = Exec("script --seed 4", script);
  // A script with refused commands still exits 0; failures are told only in the replies.
  ASSERT_EQ(r.code, 0);
  const auto replies = Lines(r.out);
  ASSERT_EQ(replies.size(), 18u);  // the blank line gets none
  std::vector<bool> ok;
  for (const auto& j : replies) ok.push_back(j.at("ok").get<bool>());
  EXPECT_EQ(ok, (std::vector<bool>{true, false, false, false, false, false, true, false, true, true, false,
                                   true, true, true, true, true, true, true}));
  // These are exactly the positions that are false in the list above; a refusal has to give a
  // reason.
  for (std::size_t i : {1u, 2u, 3u, 4u, 5u, 7u, 10u})
    EXPECT_FALSE(replies[i].at("error").get<std::string>().empty());
  EXPECT_EQ(replies[0].at("id"), 1);
  const json& first = replies[0].at("state");
  EXPECT_EQ(first.at("status"), "Waiting");
  EXPECT_EQ(first.at("level"), 1);
  EXPECT_EQ(replies[9].at("objects").size(), 3u);  // three idle runners after the reset
  for (const auto& o : replies[9].at("objects")) EXPECT_EQ(o.at("kind"), "Player");
  const json& playing = replies[15].at("state");
  EXPECT_EQ(playing.at("status"), "Playing");
  EXPECT_EQ(playing.at("crowd").at("count"), 3);
  // The finger goes from 0.5 to 0.6 of the width, 108 pixels of 1080. One width steers 9.6 units,
  // so the crowd's centre has to end at x = 0.96.
  EXPECT_NEAR(playing.at("crowd").at("centre")[0].get<double>(), 108.0 * 9.6 / 1080.0, 1e-3);
  // The value 3 outlived both the refused 99999999999, which does not fit a 32-bit integer, and
  // the reset between the write and this read.
  EXPECT_EQ(replies[16].at("value"), 3);
  // A key that was never set is answered with ok and a null value, not with an error.
  EXPECT_TRUE(replies[17].at("value").is_null());
}

TEST_F(Tools, ScriptAnswersLinesWhateverBytesTheyHold) {
  const std::string script =
      "{\"cmd\":\xc3\xa9}\n"                // a bare non-ASCII letter: the parse error quotes half of it
      "\xff\xfe\x80\n"                       // no UTF-8 at all
      "{\"cmd\":\"st\xc3\"}\n"               // a cut sequence inside a string
      "{\"cmd\":\"state\",\"id\":\"\xed\xa0\x80\"}\n"  // an encoded surrogate
      "{\"cmd\":\"state\",\"id\":2}\n";
  const Outcome r = Exec("script", script);
  ASSERT_EQ(r.code, 0);
  // Parsing the replies is itself a check: an error message that copied the broken bytes as they
  // are would not be valid UTF-8, and json::parse would throw here.
  const auto replies = Lines(r.out);
  ASSERT_EQ(replies.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(replies[i].at("ok"), false) << i;
    EXPECT_FALSE(replies[i].at("error").get<std::string>().empty()) << i;
  }
  // The good line after four broken ones shows that the tool went on reading and lost no line
  // boundary.
  EXPECT_EQ(replies[4].at("ok"), true);
  EXPECT_EQ(replies[4].at("id"), 2);
}

TEST_F(Tools, WaitingStopsOnARealTimeLimitWithAClearError) {
  // On the home screen nothing ends the wait, and 36000 game seconds are hours of frames.
  const Outcome r = Exec("script", "{\"cmd\":\"run_until\",\"status\":\"Win\",\"timeout\":36000,\"real_timeout\":0.3}\n"
                                   "{\"cmd\":\"state\"}\n");
  // Running into the limit fails only that command: the script goes on to the next line and exits
  // 0.
  ASSERT_EQ(r.code, 0);
  const auto replies = Lines(r.out);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].at("ok"), false);
  EXPECT_NE(replies[0].at("error").get<std::string>().find("s of real time"), std::string::npos);
  EXPECT_EQ(replies[1].at("ok"), true);

  // In play the same kind of limit fails the whole run with exit code 1, yet the JSON report must
  // still be printed in full, with the reason in the run it stopped.
  const Outcome play = Exec("play --levels 1-1 --max-real-seconds 0.001 --json");
  EXPECT_EQ(play.code, 1);
  const json j = json::parse(play.out);
  EXPECT_EQ(j.at("summary").at("completed"), false);
  EXPECT_NE(j.at("runs")[0].at("error").get<std::string>().find("real time"), std::string::npos);
}

// A line of 3 MiB is refused as too long, without holding it all, and the next one is answered.
TEST_F(Tools, AnOverlongLineIsAnErrorAndTheNextIsAnswered) {
  // The line is well-formed JSON of a little over 3145728 bytes, three times the limit of 1048576,
  // so nothing but its length can get it refused.
  const std::string input =
      "{\"cmd\":\"state\",\"id\":\"" + std::string(std::size_t{3} << 20, 'x') + "\"}\n{\"cmd\":\"state\",\"id\":2}\n";
  const Outcome r = Exec("script", input);
  EXPECT_EQ(r.code, 0) << r.err;
  std::istringstream out(r.out);
  std::string first, second;
  std::getline(out, first);
  std::getline(out, second);
  EXPECT_NE(first.find("longer than 1048576 bytes"), std::string::npos) << first.substr(0, 200);
  // A short reply shows that the refused line is not echoed back in the error.
  EXPECT_LT(first.size(), 200u);
  EXPECT_EQ(json::parse(second)["id"], 2);
}

TEST_F(Tools, ToolsWhoseSavesFailedExitNonZero) {
  // A file where the data folder's parent should be: no save can work, not even as root.
  {
    const vxtest::ScratchFolder root("vexa-tools-blocked");
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // tool starts.
    std::ofstream(root.path() / "blocked") << "x";
    const std::string dir = (root.path() / "blocked" / "vexa").string();
    EXPECT_EQ(Exec("play --levels 1-1 --data-dir '" + dir + "'").code, 1);
    EXPECT_EQ(Exec("script --data-dir '" + dir + "'", "{\"cmd\":\"set_pref\",\"key\":\"GemCount\",\"value\":1}\n").code,
              1);
  }
  // The counterpart to the case above: the same command without the blocked folder exits 0, so the
  // 1 came from the save.
  EXPECT_EQ(Exec("script", "{\"cmd\":\"set_pref\",\"key\":\"GemCount\",\"value\":1}\n").code, 0);
  // Past the file-size limit: a failed save with its message, not a tool killed by SIGXFSZ.
  {
    const vxtest::ScratchFolder dir("vexa-tools-ulimit");
    // The shell counts ulimit -f in blocks of 512 or 1024 bytes, so a limit of 2 means 1024 or
    // 2048 bytes. A value of 4000 characters is past both.
    const std::string big(4000, 'x');
    // The prefix ends in a semicolon because ulimit is a command of its own: it limits the shell,
    // and the tool started next inherits that. Stdout is a pipe and is not affected.
    const Outcome r = RunTool(Tool(), "script --data-dir '" + dir.path().string() + "'",
                              "{\"cmd\":\"set_pref\",\"key\":\"Note\",\"value\":\"" + big + "\"}\n", "ulimit -f 2;");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    // What was saved before the big change stays whole.
    const std::string kept = vxtest::ReadAll(dir.path() / "prefs.json");
    // An empty text is not valid JSON, so this also fails when nothing was kept at all.
    EXPECT_TRUE(nlohmann::json::accept(kept)) << kept;
    EXPECT_EQ(kept.find("Note"), std::string::npos);
  }
}

// The sound and font libraries are opened when something asks for them, not mapped at every
// start; the loader's own trace names each library it maps.
TEST_F(Tools, SoundAndFontLibrariesAreLoadedOnlyWhenUsed) {
  // Without a semicolon the variable is set for the tool alone. The loader writes its trace to
  // stderr, so that is the output kept.
  const auto mapped = [](const std::string& input) { return RunTool(Tool(), "script", input, "LD_DEBUG=files").err; };
  const std::string start = mapped("{\"cmd\":\"state\"}\n");
  // Proves that there is a trace to search. Without it, the checks for absent libraries would pass
  // on empty output.
  ASSERT_NE(start.find("file=libc.so"), std::string::npos) << "no loader trace: " << start.substr(0, 200);
  for (const char* library : {"libopenal", "libasound", "libfontconfig", "libfreetype"})
    EXPECT_EQ(start.find(library), std::string::npos) << library;
  // Laying the widgets out measures their texts, so the face is looked up then.
  EXPECT_NE(mapped("{\"cmd\":\"widgets\"}\n").find("file=libfontconfig"), std::string::npos);
}

TEST_F(Tools, ScriptMovesTheClockPausesAndDescribesTheGiftAndTraps) {
  // A minute in the background does not bring the gift closer; five minutes outside the game do.
  const std::string script =
      "{\"cmd\":\"set_pref\",\"key\":\"CurrentGameLevel\",\"value\":2}\n"
      "{\"cmd\":\"reset\"}\n"
      "{\"cmd\":\"pause\"}\n"
      "{\"cmd\":\"advance_clock\",\"seconds\":60}\n"
      "{\"cmd\":\"resume\"}\n"
      "{\"cmd\":\"step\",\"frames\":1}\n"
      "{\"cmd\":\"widgets\"}\n"
      "{\"cmd\":\"advance_clock\",\"seconds\":301}\n"
      "{\"cmd\":\"step\",\"frames\":1}\n"
      "{\"cmd\":\"press_widget\",\"name\":\"FreeGiftButton\"}\n"
      "{\"cmd\":\"objects\",\"container\":\"Managers\"}\n"
      "{\"cmd\":\"step\",\"seconds\":0.6}\n"
      "{\"cmd\":\"press\",\"x\":0.5,\"y\":0.5}\n{\"cmd\":\"step\",\"frames\":1}\n{\"cmd\":\"release\"}\n"
      "{\"cmd\":\"step\",\"seconds\":1.2}\n"
      "{\"cmd\":\"objects\",\"container\":\"Managers\"}\n"
      "{\"cmd\":\"advance_clock\",\"seconds\":-1}\n"
      "{\"cmd\":\"set_pref\",\"key\":\"CurrentGameLevel\",\"value\":14}\n"
      "{\"cmd\":\"reset\"}\n"
      "{\"cmd\":\"objects\",\"container\":\"Stacks\"}\n";
  const Outcome r = Exec("script", script);
  ASSERT_EQ(r.code, 0);
  const std::vector<json> lines = Lines(r.out);
  // Positions used below: 3 is the first clock move, 6 the widget list, 10 and 16 the gift before
  // and after the tap, 17 the refused clock move and 20 the objects of level 14.
  ASSERT_EQ(lines.size(), 21u) << r.out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 17) continue;  // the backward clock, below
    EXPECT_TRUE(lines[i]["ok"].get<bool>()) << i << ": " << lines[i].dump();
  }
  EXPECT_TRUE(lines[3].contains("utc"));
  const json& widgets = lines[6]["widgets"];
  EXPECT_EQ(std::find(widgets.begin(), widgets.end(), "FreeGiftButton"), widgets.end())
      << "time in the background does not count towards the gift";
  // Gives a null value when the reply lists no GiftManager.
  auto gift = [](const json& reply) {
    for (const json& o : reply["objects"])
      if (o["kind"] == "GiftManager") return o;
    return json();
  };
  const json closed = gift(lines[10]);
  EXPECT_EQ(closed["kind"], "GiftManager");
  EXPECT_EQ(closed["state"], "closed");
  EXPECT_TRUE(closed["screenShown"].get<bool>());
  EXPECT_FALSE(closed["prizeShown"].get<bool>());
  const json opened = gift(lines[16]);
  EXPECT_EQ(opened["state"], "shown");
  EXPECT_TRUE(opened["prizeShown"].get<bool>());
  EXPECT_TRUE(opened["giftGiven"].get<bool>()) << "paid as soon as it was revealed";
  // Index 1 is the height, compared between the two snapshots so that no fixed position is needed.
  EXPECT_LT(opened["base"][1].get<double>(), closed["base"][1].get<double>()) << "the base was driven down";
  EXPECT_FALSE(lines[17]["ok"].get<bool>()) << "the clock does not run backwards";
  int traps = 0;
  for (const json& o : lines[20]["objects"]) {
    if (o["kind"] != "Trap") continue;
    ++traps;
    ASSERT_TRUE(o["movingPart"].is_object()) << o.dump();
    EXPECT_EQ(o["movingPart"]["position"].size(), 3u);
  }
  // The loop above checks nothing when the list holds no trap, so the count has to be tested as
  // well.
  EXPECT_GT(traps, 0) << "level 14 has traps";
}

TEST_F(Tools, LayoutIsTheSameForTheSameSeedAndShowsEveryKind) {
  const Outcome a = Exec("layout --level 9 --seed 5 --json");
  const Outcome b = Exec("layout --level 9 --seed 5 --json");
  const Outcome c = Exec("layout --level 9 --seed 6 --json");
  ASSERT_EQ(a.code, 0);
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out, c.out);
  const json j = json::parse(a.out);
  std::map<std::string, int> kinds;
  for (const auto& o : j.at("objects")) {
    ++kinds[o.at("kind").get<std::string>()];
    for (const char* k : {"name", "tag", "active", "parent", "position"})
      EXPECT_TRUE(o.contains(k)) << o.dump();
    if (o.at("kind") == "Counter") {
      // A gate never offers two bad planes.
      const auto& p = o.at("planes");
      // Sides of -3 and 5 pass, and -3 and -2 fail. Zero does not count as bad.
      EXPECT_FALSE(p.at("left").at("value").get<int>() < 0 && p.at("right").at("value").get<int>() < 0);
    }
  }
  for (const char* k : {"Stack", "Bin", "DynamicBox", "Counter", "Trap", "FinishTrigger", "roadTile",
                        "BuildingBlock", "Player"})
    EXPECT_GT(kinds[k], 0) << k;
  EXPECT_EQ(kinds["FinishTrigger"], 1);
  EXPECT_EQ(Exec("layout --level 0 --json").code, 2);
}

TEST_F(Tools, PlayReportsEachLevel) {
  const Outcome r = Exec("play --levels 1-2 --seed 2 --json");
  ASSERT_EQ(r.code, 0);
  const json j = json::parse(r.out);
  const auto& runs = j.at("runs");
  // A lower bound, because the number of runs is not tied to the number of levels asked for.
  ASSERT_GE(runs.size(), 2u);
  EXPECT_EQ(runs[0].at("level"), 1);
  for (const auto& run : runs)
    for (const char* k : {"won", "seconds", "runnersAtFinish", "deaths", "gems", "purpleBoxes"})
      EXPECT_TRUE(run.contains(k)) << k;
  EXPECT_EQ(j.at("summary").at("completed"), true);
  // A range that runs backwards and an unknown bot are refused as arguments, with 2 and not the 1
  // of a failed run.
  EXPECT_EQ(Exec("play --levels 3-1").code, 2);
  EXPECT_EQ(Exec("play --levels 1-1 --bot nobody").code, 2);
}

}  // namespace
}  // namespace vexa::test

namespace vexa::test {
namespace {

TEST_F(Tools, ScriptLaysTheScreensOutAtTheSizeAsked) {
  auto widgets = [](const std::string& args) {
    const auto replies = Lines(Exec("script " + args, "{\"cmd\":\"widgets\"}\n").out);
    // Anything but exactly one reply becomes null, which contains no "texts", so the assertion
    // below fails and prints it.
    return replies.size() == 1 ? replies[0] : json();
  };
  const json big = widgets(""), small = widgets("--screen 360x800");
  ASSERT_TRUE(big.contains("texts") && small.contains("texts")) << big.dump() << small.dump();
  // The same screen: each button's rect holds the centre a finger taps.
  for (const json* w : {&big, &small})
    for (const auto& [name, r] : w->at("rects").items()) {
      // Rects are left, one edge in y, right, other edge in y, in the same shares of the screen as
      // the tap point.
      const json& at = w->at("at").at(name);
      EXPECT_TRUE(r[0] <= at[0] && at[0] <= r[2] && r[1] <= at[1] && at[1] <= r[3]) << name;
    }
  ASSERT_EQ(big["texts"].size(), small["texts"].size());
  for (std::size_t i = 0; i < big["texts"].size(); ++i) {
    const json &b = big["texts"][i], &s = small["texts"][i];
    EXPECT_EQ(b["text"], s["text"]);
    // Sizes follow the width: 360 is a third of 1080, so a text 48 high becomes 16, although the
    // height only shrinks from 1920 to 800.
    EXPECT_NEAR(s["height"].get<double>(), b["height"].get<double>() / 3.0, 0.01) << b["text"];
  }
  // A taller screen: the gear keeps its width and takes a smaller share of the height.
  const json& gearBig = big["rects"]["SettingsButton"];
  const json& gearSmall = small["rects"]["SettingsButton"];
  EXPECT_NEAR(gearSmall[2].get<double>() - gearSmall[0].get<double>(), gearBig[2].get<double>() - gearBig[0].get<double>(), 1e-6);
  // Shares are turned into pixels first. A gear 96 pixels high takes 0.05 of 1920; a third of
  // that, 32 pixels, takes 0.04 of 800.
  EXPECT_NEAR((gearSmall[3].get<double>() - gearSmall[1].get<double>()) * 800.0,
              (gearBig[3].get<double>() - gearBig[1].get<double>()) * 1920.0 / 3.0, 0.01);
}

TEST_F(Tools, ScriptDrivesTheAdNetworkAndTheAdsFlagIsChecked) {
  const std::string script =
      "{\"cmd\":\"ad_close\"}\n"
      "{\"cmd\":\"step\",\"seconds\":1}\n"
      "{\"cmd\":\"ads\"}\n"
      "{\"cmd\":\"press_widget\",\"name\":\"EarnPurpleBoxButton\"}\n"
      "{\"cmd\":\"state\"}\n"
      "{\"cmd\":\"ad_finish\"}\n"
      "{\"cmd\":\"ad_finish\"}\n"
      "{\"cmd\":\"get_pref\",\"key\":\"PurpleBoxCount\"}\n";
  // Loading takes 0.2 seconds and the script steps a full one, so all the ads are ready when they
  // are listed. No step follows the press, so ad_finish has to end the 3-second video without game
  // time passing.
  const Outcome r = Exec("script --ads loadSeconds=0.2,videoSeconds=3", script);
  ASSERT_EQ(r.code, 0);
  const auto replies = Lines(r.out);
  ASSERT_EQ(replies.size(), 8u);
  EXPECT_EQ(replies[0].at("error"), "no ad is showing");
  EXPECT_EQ(replies[2].at("ads"), (json{{"network", true}, {"banner", "loaded"}, {"bannerVisible", true},
                                        {"interstitial", "loaded"}, {"rewarded", "loaded"}, {"showing", nullptr}}));
  EXPECT_TRUE(replies[3].at("ok").get<bool>());
  EXPECT_EQ(replies[4].at("state").at("ads").at("showing"), "rewarded");
  EXPECT_EQ(replies[5].at("ads").at("showing"), nullptr);
  EXPECT_FALSE(replies[6].at("ok").get<bool>()) << "nothing left to finish";
  // One reward of 100, although ad_finish was sent twice.
  EXPECT_EQ(replies[7].at("value"), 100);

  // The two seconds stepped first give an ad time to load, so "none" means there is no network and
  // not that loading is still under way.
  const auto off = Lines(Exec("script --ads off", "{\"cmd\":\"step\",\"seconds\":2}\n{\"cmd\":\"ads\"}\n").out);
  ASSERT_EQ(off.size(), 2u);
  EXPECT_EQ(off[1].at("ads").at("network"), false);
  EXPECT_EQ(off[1].at("ads").at("rewarded"), "none");
  // A refused value, an unknown key and a refused word for another flag each have to stop play
  // with exit code 2.
  for (const char* bad : {"--ads fill=2", "--ads colour=1", "--review maybe"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Exec(std::string("play --levels 1 ") + bad).code, 2);
  }
}

}  // namespace
}  // namespace vexa::test
