/*
 * Sends each line to the installed sink or, without one, to stderr if its level reaches the
 * threshold. A mutex keeps lines whole and guards the sink's replacement; the threshold is atomic
 * instead.
 */
#include "platform/core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace vx {
namespace {
std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}
LogSink& Sink() {
  static LogSink s;
  return s;
}
std::atomic<LogLevel>& Threshold() {
  static std::atomic<LogLevel> level{LogLevel::Warning};
  return level;
}
}  // namespace

void LogAt(LogLevel level, std::string_view line) {
  std::lock_guard lock(LogMutex());
  // A sink gets lines of every level. It runs under the lock, so it must not log or call
  // SetLogSink itself.
  if (Sink()) {
    Sink()(line);
    return;
  }
  if (level < Threshold().load()) return;
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void Log(std::string_view line) { LogAt(LogLevel::Info, line); }
void LogWarning(std::string_view line) { LogAt(LogLevel::Warning, line); }
void LogError(std::string_view line) { LogAt(LogLevel::Error, line); }

void SetLogLevel(LogLevel level) { Threshold().store(level); }
LogLevel GetLogLevel() { return Threshold().load(); }

LogSink SetLogSink(LogSink sink) {
  std::lock_guard lock(LogMutex());
  LogSink old = std::move(Sink());
  Sink() = std::move(sink);
  return old;
}

}  // namespace vx
