// The automation protocol in process, as the web page's window.vexa.command uses it, and the
// short spelling of its commands that `vexa --screenshot --do` takes.
#include "automation/ScriptRunner.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "automation/ScriptSteps.h"
#include "automation/bot/Pilot.h"
#include "platform/storage/PrefStore.h"

namespace vexa {
namespace {

using nlohmann::json;

// The "widgets" reply pairs each name in its list with a spot under "at", in the same screen
// fractions "press" takes. The test wins level 1, reads such a spot and presses there blindly, so
// a wrong spot leaves the game off level 2.
TEST(ScriptRunner, WidgetsTellWhereAFingerPressesThem) {
  GameOptions o;
  o.seed = 3;
  bot::Session session(o);
  ScriptRunner run(session);
  auto send = [&](const json& cmd) { return run.HandleLine(cmd.dump()); };
  // Press and release are separate commands with one frame stepped between them, so the finger is
  // down for a whole frame. The same sequence is used for the gem button below.
  send({{"cmd", "press"}, {"x", 0.5}, {"y", 0.1}});
  send({{"cmd", "step"}, {"frames", 1}});
  send({{"cmd", "release"}});
  ASSERT_EQ(send({{"cmd", "run_until"}, {"status", "Win"}, {"timeout", 120}})["reached"], true);
  json w;
  // The button need not be there at the moment of the win, so the screen is asked again after each
  // frame, for at most 600 frames. At 1.2 / 60 game seconds a frame that is 12 game seconds.
  for (int i = 0; i < 600; ++i) {
    w = send({{"cmd", "widgets"}});
    if (w["at"].contains("TakeGemButton")) break;
    send({{"cmd", "step"}, {"frames", 1}});
  }
  ASSERT_TRUE(w["at"].contains("TakeGemButton")) << w.dump();
  const json at = w["at"]["TakeGemButton"];
  // Keys of a JSON object are unique, so a widget without a spot, or a name listed twice, would
  // make the two sizes differ.
  ASSERT_EQ(w["widgets"].size(), w["at"].size());
  // A plain press at that spot, as a finger would, takes the gems and leads to level 2.
  send({{"cmd", "press"}, {"x", at[0]}, {"y", at[1]}});
  send({{"cmd", "step"}, {"frames", 1}});
  send({{"cmd", "release"}});
  send({{"cmd", "step"}, {"seconds", 3}});
  const json s = send({{"cmd", "state"}})["state"];
  EXPECT_EQ(s["level"], 2);
  EXPECT_EQ(s["status"], "Waiting");
}

TEST(ScriptRunner, AGreyButtonIsPressedLikeAnyOtherAndItsNoticeRead) {
  bot::Session session;
  ScriptRunner run(session);
  auto send = [&](const json& cmd) { return run.HandleLine(cmd.dump()); };
  // An empty result means the reply lists no notice text, which is how the checks below tell that
  // it is gone.
  auto notice = [&] {
    const json w = send({{"cmd", "widgets"}});
    for (const json& t : w["texts"])
      if (t["name"] == "PressNoticeText") return t["text"].get<std::string>();
    return std::string();
  };
  // Both values are stored before the reset, so the game that starts over finds them: level 2 for
  // the shop, 120 boxes for the costume's price.
  send({{"cmd", "set_pref"}, {"key", "CurrentGameLevel"}, {"value", 2}});
  send({{"cmd", "set_pref"}, {"key", "PurpleBoxCount"}, {"value", 120}});
  send({{"cmd", "reset"}});
  ASSERT_EQ(send({{"cmd", "press_widget"}, {"name", "ShopButton"}})["ok"], true);
  const json w = send({{"cmd", "widgets"}});
  EXPECT_FALSE(w["at"].contains("CharButton5")) << "a locked costume is not offered as a pressable widget";
  EXPECT_EQ(notice(), "");
  ASSERT_EQ(send({{"cmd", "press_widget"}, {"name", "CharButton5"}})["ok"], true);
  // The price is 200 and 120 are held, hence 80 to go. The balance read next is still 120: a
  // refused press spends nothing.
  EXPECT_EQ(notice(), "NEEDS 200 PURPLE BOXES\n80 MORE TO GO");
  EXPECT_EQ(send({{"cmd", "get_pref"}, {"key", "PurpleBoxCount"}})["value"], 120);
  send({{"cmd", "step"}, {"seconds", 3}});
  EXPECT_EQ(notice(), "");
}

TEST(ScriptRunner, BadLinesAnswerWithAnErrorAndQuitStops) {
  bot::Session session;
  ScriptRunner run(session);
  // Without the bots (the web page's build) play_level is refused as such.
  EXPECT_EQ(run.HandleLine(R"({"cmd":"play_level"})")["error"], "this build has no bots to play levels with");
  // From here on a "play_level" line can no longer fail for want of a player, so the two in the
  // loop are left with their timeouts, one negative and one far too long.
  run.levelPlayer = bot::LevelPlayer(session);
  // In turn: text that is no JSON, JSON that is no object, an unknown command, a coordinate
  // outside the screen, and timeouts out of range.
  for (const char* line : {"not json", "[1]", R"({"cmd":"fly"})", R"({"cmd":"press","x":2,"y":0})",
                           R"({"cmd":"run_until","status":"Win","timeout":-5})",
                           R"({"cmd":"play_level","timeout":-5})", R"({"cmd":"play_level","timeout":1e9})"}) {
    const json r = run.HandleLine(line);
    EXPECT_EQ(r["ok"], false) << line;
    EXPECT_TRUE(r["error"].is_string()) << line;
  }
  EXPECT_FALSE(run.quit());
  // The id comes back even on the reply to "quit". The command only raises the flag that quit()
  // reports; the runner's owner has to look at it.
  EXPECT_EQ(run.HandleLine(R"({"cmd":"quit","id":7})")["id"], 7);
  EXPECT_TRUE(run.quit());
}

// Wraps the inner text in that many arrays: Nested(2) gives [[1]].
std::string Nested(int levels, const std::string& inside = "1") {
  return std::string(static_cast<std::size_t>(levels), '[') + inside + std::string(static_cast<std::size_t>(levels), ']');
}

// Every line gets one reply, however it was made to hurt.
TEST(ScriptRunner, HostileLinesGetAnErrorReplyEach) {
  bot::Session session;
  ScriptRunner run(session);
  // The line is a std::string because one case holds a zero byte, at which a plain C string would
  // end.
  struct Case {
    std::string line;
    const char* says;
  };
  // The line's own object counts as a level, so Nested(64) is 65 deep, one too many. The zero-byte
  // case gives its length by hand: 15 characters of JSON, the zero and "junk" make 20. The
  // integers just outside the range are 2147483648 and -2147483649.
  const Case cases[] = {
      // Copying the echoed id, or the remote values, once overflowed the stack.
      {R"({"cmd":"state","id":)" + Nested(100000) + "}", "nested deeper than 64 levels"},
      {R"({"cmd":"remote_config","values":{"rc_msc":)" + Nested(100000) + "}}", "nested deeper than 64 levels"},
      {R"({"cmd":"state","id":)" + Nested(64) + "}", "nested deeper than 64 levels"},
      {std::string("{\"cmd\":\"state\"}\0junk", 20), "bytes after the JSON"},
      {R"({"cmd":"state"} {"cmd":"state"})", "bad JSON"},
      {R"({"cmd":"state","id":")" + std::string(std::size_t{1} << 20, 'x') + "\"}", "longer than"},
      {R"({"cmd":"step","frames":1.5})", "whole number"},
      {R"({"cmd":"set_pref","key":"GemCount","value":18446744073709551615})", "does not fit a 32-bit int"},
      {R"({"cmd":"set_pref","key":"GemCount","value":2147483648})", "does not fit a 32-bit int"},
      {R"({"cmd":"set_pref","key":"GemCount","value":-2147483649})", "does not fit a 32-bit int"},
      {R"({"cmd":"set_pref","key":"GemCount","value":2.5,"kind":"int"})", "whole number"},
      {R"({"cmd":"set_pref","key":"rc_ts","value":1e300})", "does not fit a float"},
      {R"({"cmd":"set_pref","key":"rc_ts","value":18446744073709551615,"kind":"string"})", "takes a string"},
  };
  for (const Case& c : cases) {
    const json r = run.HandleLine(c.line);
    // Failure messages are cut short, since some of these lines run to a hundred thousand
    // characters and more.
    EXPECT_EQ(r["ok"], false) << c.line.substr(0, 80);
    EXPECT_NE(r.value("error", "").find(c.says), std::string::npos) << r.dump().substr(0, 200);
  }
  vx::PrefStore& p = session.app().prefs();
  EXPECT_FALSE(p.HasKey("rc_ts"));
  // The fallback of 300 would give way to a value stored after wrapping or rounding, such as -1
  // from 18446744073709551615 or 2 from 2.5.
  EXPECT_EQ(p.GetInt("GemCount", 300), 300) << "nothing refused was stored";

  // Within the limits, the same shapes work: 63 levels inside the line's object, the extremes of each kind.
  const json echoed = run.HandleLine(R"({"cmd":"state","id":)" + Nested(63) + "}");
  EXPECT_EQ(echoed["ok"], true);
  EXPECT_EQ(echoed["id"].dump(), Nested(63));
  EXPECT_EQ(run.HandleLine(R"({"cmd":"set_pref","key":"GemCount","value":2147483647})")["ok"], true);
  EXPECT_EQ(p.GetInt("GemCount"), 2147483647);
  EXPECT_EQ(run.HandleLine(R"({"cmd":"set_pref","key":"PurpleBoxCount","value":-2147483648})")["ok"], true);
  // Written as a subtraction because 2147483648, the number behind the minus sign, does not itself
  // fit an int.
  EXPECT_EQ(p.GetInt("PurpleBoxCount"), -2147483647 - 1);
  // Just under the largest float, about 3.403e38.
  EXPECT_EQ(run.HandleLine(R"({"cmd":"set_pref","key":"rc_ts","value":3.4e38})")["ok"], true);
}

TEST(ScriptRunner, StepStopsOnTheWallClockLimitAsRunUntilDoes) {
  bot::Session session;
  ScriptRunner run(session);
  // 2,160,000 frames are 43,200 game seconds at the default time scale, minutes of real time.
  const json r = run.HandleLine(R"({"cmd":"step","frames":2160000,"real_timeout":0.2})");
  EXPECT_EQ(r["ok"], false);
  EXPECT_NE(r.value("error", "").find("step stopped after 0.2 s of real time"), std::string::npos) << r.dump();
  // The limit holds for the "seconds" form too: 36,000 game seconds are 1,800,000 frames.
  EXPECT_EQ(run.HandleLine(R"({"cmd":"step","seconds":36000,"real_timeout":0.2})")["ok"], false);
  // The limit lasts for that command only, and a short step still counts its frames exactly.
  const double before = run.HandleLine(R"({"cmd":"step","frames":0})")["time"];
  // The stopped steps may have moved the clock by any amount, so the time is read afresh by a step
  // of no frames. Three frames then add 0.06 game seconds.
  const json three = run.HandleLine(R"({"cmd":"step","frames":3})");
  EXPECT_EQ(three["ok"], true);
  EXPECT_NEAR(three["time"].get<double>() - before, 3 * 1.2 / 60, 1e-6);
  EXPECT_EQ(session.realTimeLimit, 600.0);
}

TEST(ScriptRunner, TapAndKeyActLikeAFingerAndTheKeyboard) {
  bot::Session session;
  ScriptRunner run(session);
  auto send = [&](const json& cmd) { return run.HandleLine(cmd.dump()); };
  auto pressable = [&](const char* name) {
    const json w = send({{"cmd", "widgets"}})["widgets"];
    return std::find(w.begin(), w.end(), name) != w.end();
  };
  send({{"cmd", "set_pref"}, {"key", "CurrentGameLevel"}, {"value", 2}});  // the shop opens from level 2
  send({{"cmd", "reset"}});
  ASSERT_EQ(send({{"cmd", "press_widget"}, {"name", "ShopButton"}})["ok"], true);
  // The shop button cannot be pressed while the shop is open, so its absence from the list stands
  // for an open shop.
  EXPECT_FALSE(pressable("ShopButton"));
  EXPECT_EQ(send({{"cmd", "key"}, {"key", "escape"}})["ok"], true);
  EXPECT_TRUE(pressable("ShopButton")) << "Escape closed the shop";
  EXPECT_EQ(send({{"cmd", "tap"}, {"x", 0.5}, {"y", 0.12}})["ok"], true);
  EXPECT_EQ(send({{"cmd", "state"}})["state"]["status"], "Playing") << "a tap low on the road starts the level";
  EXPECT_FALSE(session.pointerDown()) << "the finger is lifted again";
  for (const json& bad : {json{{"cmd", "key"}, {"key", "enter"}}, json{{"cmd", "key"}}, json{{"cmd", "tap"}, {"x", 2}, {"y", 0}}})
    EXPECT_EQ(send(bad)["ok"], false) << bad.dump();
}

TEST(ScriptSteps, EachShortSpellingIsCommandsOfTheProtocol) {
  const vx::Vec2 screen{1080.f, 1920.f};
  // Advancing the clock, pausing and resuming are each followed by one frame, so the game has run
  // once before the next step comes.
  const json frame{{"cmd", "step"}, {"frames", 1}};
  const struct {
    const char* step;
    json commands;
  } cases[] = {
      {"press=ShopButton", {{{"cmd", "press_widget"}, {"name", "ShopButton"}}}},
      {"tap", {{{"cmd", "tap"}, {"x", 0.5}, {"y", 0.5}}}},
      {"start", {{{"cmd", "tap"}, {"x", 0.5}, {"y", 200.f / 1920.f}}}},
      {"key=space", {{{"cmd", "key"}, {"key", "space"}}}},
      {"wait=0.7", {{{"cmd", "step"}, {"seconds", 0.7}}}},
      {"advance=301", {{{"cmd", "advance_clock"}, {"seconds", 301.0}}, frame}},
      {"pause", {{{"cmd", "pause"}}, frame}},
      {"resume", {{{"cmd", "resume"}}, frame}},
      {R"({"cmd":"move","x":0.6,"y":0.1})", {{{"cmd", "move"}, {"x", 0.6}, {"y", 0.1}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    std::string error;
    const auto got = ScriptStepCommands(c.step, screen, error);
    ASSERT_TRUE(got) << error;
    // Compared as one array, so a missing, extra or reordered command fails as well.
    EXPECT_EQ(json(*got), c.commands);
  }
  // On a taller phone the canvas sits in the middle: the road's press point moves up with it.
  std::string error;
  const auto tall = ScriptStepCommands("start", {1080.f, 2400.f}, error);
  ASSERT_TRUE(tall);
  // The canvas keeps its height of 1920, leaving (2400 - 1920) / 2 = 240 below it. The press point
  // is then 440 / 2400, about 0.183, against 0.104 on the shorter screen.
  EXPECT_FLOAT_EQ((*tall)[0]["y"].get<float>(), (240.f + 200.f) / 2400.f);
  // Covers unknown words, values missing, unwanted or malformed, a unit after a number, JSON cut
  // short and text after complete JSON.
  for (const char* bad : {"", "fly", "press", "press=", "tap=3", "key=enter", "wait", "wait=soon", "wait=1s",
                          "advance=", "pause=1", "{\"cmd\":", "{}x"}) {
    SCOPED_TRACE(bad);
    // A new string for each spelling, so a reason left by the one before cannot pass for this
    // one's.
    std::string why;
    EXPECT_FALSE(ScriptStepCommands(bad, screen, why));
    EXPECT_FALSE(why.empty());
  }
}

}  // namespace
}  // namespace vexa
