/*
 * Turns one short step into protocol commands and runs none of them. A step that begins with a
 * brace is parsed and passed on as it stands; otherwise the text is split at its first '=' into
 * verb and argument and matched against the known spellings, and whatever matches none falls
 * through to the error at the end. Taps are given as canvas points, so their commands depend on
 * the screen size passed in.
 */
#include "automation/ScriptSteps.h"

#include <cstdlib>

#include "platform/storage/BoundedJson.h"
#include "platform/ui/Canvas.h"

namespace vexa {
namespace {

using nlohmann::json;

// Where a tap lands, as screen fractions, for a point of the reference canvas.
json TapAt(vx::Vec2 canvasPoint, vx::Vec2 screen) {
  const vx::Vec2 f = vx::Canvas::CanvasToScreen(canvasPoint, screen) / screen;
  return {{"cmd", "tap"}, {"x", f.x}, {"y", f.y}};
}

// strtod has to use up the whole text: "1.5" gives 1.5, while "2s" stops at the 's' and an empty
// text has no number, so both give nullopt.
std::optional<double> Seconds(const std::string& text) {
  char* end = nullptr;
  const double s = std::strtod(text.c_str(), &end);
  if (text.empty() || !end || *end != '\0') return std::nullopt;
  return s;
}

}  // namespace

std::optional<std::vector<json>> ScriptStepCommands(std::string_view stepText, vx::Vec2 screen, std::string& error) {
  const std::string step(stepText);
  if (!step.empty() && step.front() == '{') {
    // Text that does not parse becomes a null value, so the object test below refuses it too.
    json cmd = vx::ParseBoundedJson(step, std::size_t{1} << 20, nullptr).value_or(json());
    if (!cmd.is_object()) {
      error = "not a JSON object";
      return std::nullopt;
    }
    return std::vector<json>{std::move(cmd)};
  }
  const auto eq = step.find('=');
  const std::string verb = step.substr(0, eq);
  const std::string arg = eq == std::string::npos ? "" : step.substr(eq + 1);
  // Tells "pause" from "pause=", which both leave the argument empty.
  const bool bare = eq == std::string::npos;
  const json oneFrame{{"cmd", "step"}, {"frames", 1}};
  if (verb == "press" && !arg.empty()) return std::vector<json>{{{"cmd", "press_widget"}, {"name", arg}}};
  if (verb == "tap" && bare) return std::vector<json>{TapAt({540.f, 960.f}, screen)};
  // Low on the road, where a press starts the level.
  if (verb == "start" && bare) return std::vector<json>{TapAt({540.f, 200.f}, screen)};
  if (verb == "key" && (arg == "escape" || arg == "space")) return std::vector<json>{{{"cmd", "key"}, {"key", arg}}};
  // With an argument these verbs end in the error, since the number branch below is an else of
  // this one.
  if (verb == "pause" || verb == "resume") {
    if (bare) return std::vector<json>{{{"cmd", verb}}, oneFrame};
  } else if (const auto s = Seconds(arg); s && (verb == "wait" || verb == "advance")) {
    if (verb == "wait") return std::vector<json>{{{"cmd", "step"}, {"seconds", *s}}};
    return std::vector<json>{{{"cmd", "advance_clock"}, {"seconds", *s}}, oneFrame};
  }
  error = "takes press=NAME, tap, start, key=escape|space, wait=S, advance=S, pause, resume or a JSON command";
  return std::nullopt;
}

}  // namespace vexa
