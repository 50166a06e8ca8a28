#include "platform/core/Log.h"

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
}  // namespace

void Log(std::string_view line) {
  std::lock_guard lock(LogMutex());
  if (Sink()) {
    Sink()(line);
    return;
  }
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

LogSink SetLogSink(LogSink sink) {
  std::lock_guard lock(LogMutex());
  LogSink old = std::move(Sink());
  Sink() = std::move(sink);
  return old;
}

}  // namespace vx
