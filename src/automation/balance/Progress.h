#pragma once
// Progress of a sweep: levels done, rate, time left. On a terminal a bar redrawn in place; off
// one (a log, a CI job) a plain line every few seconds, so a long sweep is never silent.
#include <chrono>
#include <cstdio>
#include <optional>

namespace vexa::balance {

class Progress {
 public:
  // `terminal`: draw the bar (default: when `out` is a terminal); else a line every
  // `lineSeconds`.
  Progress(int total, std::FILE* out = stderr, std::optional<bool> terminal = std::nullopt, double lineSeconds = 5.0);
  ~Progress();
  void Advance(int n = 1);
  // Clears the line; later calls draw nothing.
  void Finish();
  bool enabled() const { return enabled_; }

 private:
  void Draw(bool always);

  int total_, done_ = 0;
  std::FILE* out_;
  bool enabled_, terminal_;
  double lineSeconds_;
  std::chrono::steady_clock::time_point start_, lastDraw_;
};

}  // namespace vexa::balance
