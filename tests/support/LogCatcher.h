#pragma once
// Collects vx::Log lines while alive, and puts the previous log sink back after.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace vxtest {

class LogCatcher {
 public:
  LogCatcher() {
    previous_ = vx::SetLogSink([this](std::string_view l) { lines.emplace_back(l); });
  }
  ~LogCatcher() { vx::SetLogSink(std::move(previous_)); }
  LogCatcher(const LogCatcher&) = delete;
  LogCatcher& operator=(const LogCatcher&) = delete;

  // Whether some line contains `part`.
  bool Has(std::string_view part) const { return Count(part) > 0; }
  // How many lines contain `part`.
  int Count(std::string_view part) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  }
  // How many lines are exactly `line`.
  int CountExactly(std::string_view line) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  // Every line, each ended by a newline.
  std::string All() const {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
  }

  std::vector<std::string> lines;

 private:
  vx::LogSink previous_;
};

}  // namespace vxtest
