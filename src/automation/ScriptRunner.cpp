// The `vexa-sim script` protocol: one JSON command in, one JSON reply out. The protocol is
// described in docs/automation.md.
#include "automation/ScriptRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>

#include "assets/text/Glyphs.h"
#include "automation/WidgetReport.h"
#include "game/GameManager.h"
#include "platform/core/Clock.h"
#include "platform/render/scene/Font.h"
#include "platform/storage/BoundedJson.h"
#include "platform/storage/PrefStore.h"
#include "platform/text/Localization.h"
#include "progression/LevelManager.h"

namespace vexa {

namespace {

using nlohmann::json;

// A command that cannot be carried out; its message goes back as the error.
struct Bad {
  std::string message;
};

// The returned reference points into `cmd`, so it must not outlive it. A key holding null counts
// as present and is left to the caller's type check. The thrown Bad becomes the error reply in
// HandleLine.
const json& Need(const json& cmd, const char* key) {
  if (!cmd.contains(key)) throw Bad{std::string("missing \"") + key + "\""};
  return cmd.at(key);
}
double Number(const json& cmd, const char* key) {
  const json& v = Need(cmd, key);
  if (!v.is_number()) throw Bad{std::string("\"") + key + "\" must be a number"};
  return v.get<double>();
}
std::string Text(const json& cmd, const char* key) {
  const json& v = Need(cmd, key);
  if (!v.is_string()) throw Bad{std::string("\"") + key + "\" must be a string"};
  return v.get<std::string>();
}

vx::Vec2 Fraction(const json& cmd) {
  const double x = Number(cmd, "x"), y = Number(cmd, "y");
  if (x < 0.0 || x > 1.0 || y < 0.0 || y > 1.0) throw Bad{"\"x\" and \"y\" are screen fractions from 0 to 1"};
  return {static_cast<float>(x), static_cast<float>(y)};
}

// Matches the exact spelling of ToString, case included: "Win" is found, "win" gives nullopt.
std::optional<GameStatus> StatusNamed(const std::string& s) {
  for (GameStatus g : {GameStatus::Waiting, GameStatus::Playing, GameStatus::Win, GameStatus::Lose})
    if (s == ToString(g)) return g;
  return std::nullopt;
}

// The same cap bounds "timeout", "real_timeout" and both forms of "step"; at 60 frames a second it
// comes to the 2160000 frames quoted there.
constexpr double kMaxSeconds = 36000.0;     // a ten-hour cap keeps a typo from hanging a run
constexpr double kMaxClockJump = 864000.0;  // no frames run, so ten days cost nothing

// "timeout": game seconds a command may run (600 unless given).
double GameTimeout(const json& cmd) {
  const double timeout = cmd.contains("timeout") ? Number(cmd, "timeout") : 600.0;
  if (timeout < 0 || timeout > kMaxSeconds) throw Bad{"\"timeout\" out of range"};
  return timeout;
}

// "real_timeout": wall-clock seconds a command may run, for as long as the command runs.
class RealLimit {
 public:
  // The old limit is saved first and the new one set last. A throw in between skips the
  // destructor, which does no harm because the session has not been changed yet.
  RealLimit(bot::Session& s, const json& cmd) : s_(s), saved_(s.realTimeLimit) {
    if (!cmd.contains("real_timeout")) return;
    const double t = Number(cmd, "real_timeout");
    // Zero is refused here, although "timeout" accepts it. Written as a negated range, the test
    // would also turn away a NaN.
    if (!(t > 0 && t <= kMaxSeconds)) throw Bad{"\"real_timeout\" out of range"};
    s.realTimeLimit = t;
  }
  // Runs on a throw too, so a failed command does not leave its limit on the session. Error
  // messages that quote realTimeLimit are built before this, while the command's own value still
  // stands.
  ~RealLimit() { s_.realTimeLimit = saved_; }
  RealLimit(const RealLimit&) = delete;
  RealLimit& operator=(const RealLimit&) = delete;

 private:
  bot::Session& s_;
  double saved_;
};

}  // namespace

ScriptRunner::ScriptRunner(bot::Session& session, std::string fontPath) : s_(session) {
  // Must be read before the next line moves fontPath away. An empty path means the faces are
  // picked by the app's language when "widgets" is asked for.
  followLanguage_ = fontPath.empty();
  fonts_.emplace_back().path = std::move(fontPath);
}
ScriptRunner::~ScriptRunner() = default;

// Faces given here stay: following the language is switched off so that "widgets" does not replace
// them. Dropping the baked font makes the next "widgets" bake from the new faces, unless a shared
// font is in use.
void ScriptRunner::SetFonts(std::vector<vx::FontFace> faces) {
  followLanguage_ = false;
  fonts_ = std::move(faces);
  font_.reset();
}

// Turns failures into replies with "ok" false. Such replies carry no "id", since Handle copies it
// in its last step. The json handler has to precede the std::exception one, its base class; Bad
// derives from neither and needs its own.
json ScriptRunner::HandleLine(const std::string& line) {
  try {
    std::string why;
    const auto cmd = vx::ParseBoundedJson(line, ScriptRunner::kMaxLineBytes, &why);
    if (!cmd) return {{"ok", false}, {"error", "bad JSON: " + why}};
    return Handle(*cmd);
  } catch (const json::exception& e) {
    // Also reached when a json call inside a command throws, so the "bad JSON" prefix does not
    // prove that the line failed to parse.
    return {{"ok", false}, {"error", std::string("bad JSON: ") + e.what()}};
  } catch (const Bad& b) {
    return {{"ok", false}, {"error", b.message}};
  } catch (const std::exception& e) {
    return {{"ok", false}, {"error", e.what()}};
  }
}

std::string ScriptRunner::AnswerLine(const std::string& line) {
  // A reply holds text from the request (error messages quote it), which may not be UTF-8: such
  // bytes are replaced, so every line gets its answer.
  return HandleLine(line).dump(-1, ' ', false, json::error_handler_t::replace);
}

bool ScriptRunner::SavedEverything() {
  vx::PrefStore& p = s_.app().prefs();
  return p.SaveAndCheckAll();
}

// Each branch adds its fields to `r`, which is dropped if the branch throws. What the command had
// done by then stays done: a run_until stopped on real time has still moved the game on.
json ScriptRunner::Handle(const json& cmd) {
  if (!cmd.is_object()) throw Bad{"a command is a JSON object"};
  const std::string name = Text(cmd, "cmd");
  json r{{"ok", true}};
  if (name == "reset") {
    s_.game().ResetScene();
  } else if (name == "press") {
    // No frame is run here or for "move" and "release"; the script advances the game itself with
    // "step" or "run_until".
    s_.Press(s_.FromFraction(Fraction(cmd)));
  } else if (name == "move") {
    s_.Move(s_.FromFraction(Fraction(cmd)));
  } else if (name == "release") {
    s_.Release();
  } else if (name == "tap") {
    s_.Press(s_.FromFraction(Fraction(cmd)));
    // One frame runs with the press held and one after the release, so a tap moves the game on by
    // two frames.
    s_.Frame();
    s_.Release();
    s_.Frame();
  } else if (name == "key") {
    const std::string key = Text(cmd, "key");
    // Checked before the mapping below, which would turn any other name into Space.
    if (key != "escape" && key != "space") throw Bad{"\"key\" is escape or space"};
    s_.Key(key == "escape" ? vx::Key::Escape : vx::Key::Space);
    s_.Frame();
  } else if (name == "step") {
    Step(cmd);
    r["time"] = s_.scene().time().time;
  } else if (name == "run_until") {
    std::vector<GameStatus> want;
    const json& st = Need(cmd, "status");
    // A single status is wrapped in a list so that one loop checks both forms. An empty list
    // passes, matches no status and runs to the timeout.
    for (const json& one : st.is_array() ? st : json::array({st})) {
      if (!one.is_string() || !StatusNamed(one.get<std::string>()))
        throw Bad{"\"status\" takes Waiting, Playing, Win or Lose (or a list of them)"};
      want.push_back(*StatusNamed(one.get<std::string>()));
    }
    const double timeout = GameTimeout(cmd);
    RealLimit limit(s_, cmd);
    const double start = s_.scene().time().time;
    const bool reached = s_.RunUntil(
        [&] { return std::find(want.begin(), want.end(), s_.game().status) != want.end(); }, timeout);
    // Running out of real time is an error, while running out of game time is a normal reply with
    // "reached" false. Numbers go through json's dump for its short form: 0.5 reads "0.5", where
    // std::to_string gives "0.500000".
    if (s_.stoppedOnRealTime())
      throw Bad{"run_until stopped after " + json(s_.realTimeLimit).dump() + " s of real time with " +
                json(s_.scene().time().time - start).dump() + " s of game time played"};
    r["reached"] = reached;
    r["status"] = ToString(s_.game().status);
    r["seconds"] = s_.scene().time().time - start;
  } else if (name == "press_widget") {
    const std::string err = s_.PressWidget(Text(cmd, "name"));
    if (!err.empty()) throw Bad{err};
  } else if (name == "widgets") {
    // The face is baked once, the first time texts are asked for.
#ifndef __EMSCRIPTEN__  // the page hands its own faces over
    if (const std::string& language = s_.app().texts().language(); followLanguage_ && language != fontLanguage_) {
      fonts_ = assets::FontStack(language, assets::EmbeddedTables());
      fontLanguage_ = language;
      font_.reset();
    }
#endif
    // A shared font takes precedence and nothing is baked for it; otherwise font_ is set here,
    // before the next line dereferences it.
    if (!font_ && !shared_) font_ = std::make_unique<vx::Font>(fonts_);
    r.update(WidgetReport(s_, shared_ ? *shared_ : *font_));
  } else if (name == "ads") {
    r["ads"] = s_.Ads();
  } else if (name == "ad_finish" || name == "ad_close") {
    if (const std::string err = s_.FinishAd(name == "ad_finish"); !err.empty()) throw Bad{err};
    r["ads"] = s_.Ads();
  } else if (name == "state") {
    r["state"] = s_.State();
  } else if (name == "objects") {
    const std::string c = Text(cmd, "container");
    auto list = s_.Objects(c);
    // An unknown container is an error, whereas one without objects gives an empty list.
    if (!list) throw Bad{"no object named \"" + c + "\""};
    r["objects"] = std::move(*list);
  } else if (name == "get_pref") {
    const std::string key = Text(cmd, "key");
    vx::PrefStore& p = s_.app().prefs();
    r["key"] = key;
    // The stored kind picks the getter. A missing key is no error: its "value" is null and "kind"
    // is left out.
    const auto kind = p.Kind(key);
    if (!kind) {
      r["value"] = nullptr;
    } else if (*kind == vx::PrefKind::Int) {
      r["kind"] = "int";
      r["value"] = p.GetInt(key);
    } else if (*kind == vx::PrefKind::Float) {
      r["kind"] = "float";
      r["value"] = p.GetFloat(key);
    } else {
      r["kind"] = "string";
      r["value"] = p.GetString(key);
    }
  } else if (name == "set_pref") {
    SetPref(cmd);
  } else if (name == "delete_pref") {
    s_.app().prefs().DeleteKey(Text(cmd, "key"));
  } else if (name == "remote_config") {
    const json& values = Need(cmd, "values");
    if (!values.is_object()) throw Bad{"\"values\" is an object of key -> text"};
    std::map<std::string, std::string> m;
    // Values that are not strings are passed as their JSON text: true becomes "true", 5 becomes
    // "5".
    for (const auto& [k, v] : values.items()) m[k] = v.is_string() ? v.get<std::string>() : v.dump();
    s_.RemoteConfig(m);
    s_.Frame();  // the update reaches the game on the main thread, at the next frame
  } else if (name == "play_level") {
    if (!levelPlayer) throw Bad{"this build has no bots to play levels with"};
    const std::string botName = cmd.contains("bot") ? Text(cmd, "bot") : "steer";
    RealLimit limit(s_, cmd);
    json report;
    if (const std::string why = levelPlayer(botName, GameTimeout(cmd), report); !why.empty()) throw Bad{why};
    r["report"] = std::move(report);
  } else if (name == "pause" || name == "resume") {
    s_.Pause(name == "pause");
  } else if (name == "advance_clock") {
    const double secs = Number(cmd, "seconds");
    if (secs < 0 || secs > kMaxClockJump) throw Bad{"\"seconds\" is from 0 to 864000 (ten days)"};
    s_.AdvanceClock(secs);
    r["utc"] = vx::FormatDateTime(s_.scene().clock().UtcNow());
  } else if (name == "record_start" || name == "record_stop") {
    if (!recording) throw Bad{"this build does not record replays through the protocol"};
    recording(name, cmd, r);
  } else if (name == "quit") {
    // Just sets a flag; this command still gets its normal reply.
    quit_ = true;
  } else {
    throw Bad{"unknown command \"" + name + "\""};
  }
  if (cmd.contains("id")) r["id"] = cmd["id"];
  return r;
}

// Runs a number of frames if "frames" is given, otherwise a span of game seconds; "frames" wins
// when both are there. Stopping short on either cap throws, though the time already played is
// kept.
void ScriptRunner::Step(const json& cmd) {
  // Under the same caps as run_until: the game-time cap and the wall-clock limit.
  RealLimit limit(s_, cmd);
  const double start = s_.scene().time().time;
  bool reached = false;
  if (cmd.contains("frames")) {
    const double n = Number(cmd, "frames");
    if (n < 0 || n > kMaxSeconds * 60 || n != std::floor(n)) throw Bad{"\"frames\" is a whole number from 0 to 2160000"};
    const auto frames = static_cast<long long>(n);
    long long ran = 0;
    // The test counts its own calls: for 3 frames it answers false three times and true on the
    // fourth; for 0 it is true at once. The count relies on RunUntil asking once before each
    // frame.
    reached = s_.RunUntil([&] { return ran++ >= frames; }, kMaxSeconds);
  } else {
    const double secs = Number(cmd, "seconds");
    if (secs < 0 || secs > kMaxSeconds) throw Bad{"\"seconds\" out of range"};
    double last = -1.0;
    reached = s_.RunUntil(
        [&] {
          // Time scale 0: game time would never get there.
          const double t = s_.scene().time().time;
          // The small tolerance absorbs rounding in summed frame times: ten steps of 0.1 add up to
          // just under 1.0 and would otherwise cost an extra frame. Time that stood still since
          // the last check also ends the step, as a success.
          if (t + 1e-9 >= start + secs || t == last) return true;
          last = t;
          return false;
        },
        kMaxSeconds);
  }
  const double played = s_.scene().time().time - start;
  // Tested before `reached`, so that a wall-clock stop is not reported as the game-time cap.
  if (s_.stoppedOnRealTime())
    throw Bad{"step stopped after " + json(s_.realTimeLimit).dump() + " s of real time with " + json(played).dump() +
              " s of game time played"};
  if (!reached)
    throw Bad{"step stopped at the cap of " + json(kMaxSeconds).dump() + " s of game time"};
}

void ScriptRunner::SetPref(const json& cmd) {
  const std::string key = Text(cmd, "key");
  if (key.empty()) throw Bad{"\"key\" must not be empty"};
  const json& v = Need(cmd, "value");
  std::string kind = cmd.contains("kind") ? Text(cmd, "kind") : "";
  if (kind.empty())
    kind = v.is_number_integer() ? "int" : v.is_number() ? "float" : v.is_string() ? "string" : "";
  vx::PrefStore& p = s_.app().prefs();
  if (kind == "int") {
    if (!v.is_number_integer()) throw Bad{"an int preference takes a whole number"};
    // A whole number too big for 32 bits, such as 3000000000, is refused rather than stored as a
    // float; passing "kind" as "float" stores it, rounded if need be.
    const auto i = vx::JsonToInt(v);
    if (!i) throw Bad{"the value does not fit a 32-bit int"};
    p.SetInt(key, *i);
  } else if (kind == "float") {
    if (!v.is_number()) throw Bad{"a float preference takes a number"};
    const double d = v.get<double>();
    // Checked before the cast, which is undefined for values beyond float's range: 1e39 is
    // refused. The negated form catches NaN too.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max())) throw Bad{"the value does not fit a float"};
    p.SetFloat(key, static_cast<float>(d));
  } else if (kind == "string") {
    if (!v.is_string()) throw Bad{"a string preference takes a string"};
    p.SetString(key, v.get<std::string>());
  } else {
    throw Bad{"\"kind\" is int, float or string, and \"value\" a number or a string"};
  }
}

}  // namespace vexa
