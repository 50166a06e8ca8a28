#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace vx {

// The platform's debug log: plain lines, no levels.
void Log(std::string_view line);
// Replaces where lines go (stderr by default); returns the previous sink. Tests capture with it.
using LogSink = std::function<void(std::string_view)>;
LogSink SetLogSink(LogSink sink);

}  // namespace vx
