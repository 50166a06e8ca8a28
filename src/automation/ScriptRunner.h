#pragma once
// The automation protocol of `vexa-sim script` (docs/automation.md): one JSON command in, one
// JSON reply out, played on a session's game. The headless tool and the web page's
// window.vexa.command both answer through this.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "automation/bot/Session.h"
#include "platform/render/scene/Font.h"

namespace vexa {

class ScriptRunner {
 public:
  // A line holds one command; the longest real ones (remote_config) are a few KiB.
  static constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

  // `fontPath`: the face the screens draw with, which `widgets` measures texts by (empty: the
  // system's, as the desktop and headless builds find it).
  explicit ScriptRunner(bot::Session& session, std::string fontPath = {});
  ~ScriptRunner();
  // The faces `widgets` measures by from now on: the stack the screens draw the language with.
  // Without a call (and without a font path) it measures by the stack of the language in use.
  void SetFonts(std::vector<vx::FontFace> faces);
  // Or the very font the screens are drawn with (a renderer's, which must outlive this runner).
  void MeasureWith(const vx::Font& font) { shared_ = &font; }

  // One line of JSON; every failure becomes {"ok": false, "error": ...}.
  nlohmann::json HandleLine(const std::string& line);
  // The same reply as one line of JSON text (without the newline), whatever bytes the line holds.
  std::string AnswerLine(const std::string& line);
  // Saves what is pending; false when this or any earlier save of the session failed.
  bool SavedEverything();
  // After a "quit" command.
  bool quit() const { return quit_; }
  // record_start and record_stop (the command's name, the command, the reply to fill; throws
  // what it refuses), from the tools that record: replay::ProtocolRecording. Unset, as on the web
  // page (which keeps its own last attempt for the settings screen), they are refused.
  std::function<void(const std::string& name, const nlohmann::json& cmd, nlohmann::json& reply)> recording;
  // play_level: the named bot plays the current level within `gameTimeout` game seconds and fills
  // `report`; empty on success, else why not. From the tools that hold the bots (bot::LevelPlayer).
  // Unset, as on the web page, whose download stays without them, it is refused.
  std::function<std::string(const std::string& bot, double gameTimeout, nlohmann::json& report)> levelPlayer;

 private:
  nlohmann::json Handle(const nlohmann::json& cmd);
  void Step(const nlohmann::json& cmd);
  void SetPref(const nlohmann::json& cmd);

  bot::Session& s_;
  bool quit_ = false;
  std::vector<vx::FontFace> fonts_;
  std::unique_ptr<vx::Font> font_;  // measures the texts of `widgets`; made when first needed
  bool followLanguage_ = false;     // fonts_ is the stack of fontLanguage_, made again when it changes
  std::string fontLanguage_;
  const vx::Font* shared_ = nullptr;
};

}  // namespace vexa
