#pragma once
// The short spelling of automation commands that `vexa --screenshot --do STEP` takes
// (docs/automation.md): press=NAME, tap, start, key=escape|space, wait=S, advance=S, pause and
// resume, or any command of the protocol written as its JSON object. Each step is one or more
// commands of the protocol, run by ScriptRunner like the lines of `vexa-sim script`.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"

namespace vexa {

// The commands a step spells on a screen of this size in pixels; nullopt, with the reason in
// `error`, for a step that spells none.
std::optional<std::vector<nlohmann::json>> ScriptStepCommands(std::string_view step, vx::Vec2 screen,
                                                              std::string& error);

}  // namespace vexa
