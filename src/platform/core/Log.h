#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace vx {

// The platform's debug log. Info lines (the game's diagnostics) reach stderr only when asked for
// (SetLogLevel(LogLevel::Info), the tools' --verbose); warnings and errors always do.
enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

void Log(std::string_view line);  // an info line
void LogWarning(std::string_view line);
void LogError(std::string_view line);
void LogAt(LogLevel level, std::string_view line);

// The lowest level written to stderr (Warning by default). A sink set below sees every line.
void SetLogLevel(LogLevel level);
LogLevel GetLogLevel();

// Replaces where lines go (stderr by default); returns the previous sink. Tests capture with it.
// A sink receives every line whatever the level, so tests see the game's info lines.
using LogSink = std::function<void(std::string_view)>;
LogSink SetLogSink(LogSink sink);

}  // namespace vx
