#pragma once
// The automation protocol of `vexa-sim script` (docs/automation.md): one JSON command in, one
// JSON reply out, played on a session's game. The headless tool and the web page's
// window.vexa.command both answer through this.
#include <string>

#include <nlohmann/json.hpp>

#include "automation/bot/Session.h"

namespace vexa {

class ScriptRunner {
 public:
  explicit ScriptRunner(bot::Session& session);

  // One line of JSON; every failure becomes {"ok": false, "error": ...}.
  nlohmann::json HandleLine(const std::string& line);
  // After a "quit" command.
  bool quit() const { return quit_; }

 private:
  nlohmann::json Handle(const nlohmann::json& cmd);
  void SetPref(const nlohmann::json& cmd);

  bot::Session& s_;
  bool quit_ = false;
};

}  // namespace vexa
