#pragma once
// A one-line progress bar on a terminal: levels done, rate, time left. Silent when the stream
// is not a terminal, so logs and pipes stay clean.
#include <chrono>
#include <cstdio>

namespace vexa::balance {

class Progress {
 public:
  // `out` is drawn on only when it is a terminal (or `force`).
  Progress(int total, std::FILE* out = stderr, bool force = false);
  ~Progress();
  void Advance(int n = 1);
  // Clears the line; later calls draw nothing.
  void Finish();
  bool enabled() const { return enabled_; }

 private:
  void Draw(bool always);

  int total_, done_ = 0;
  std::FILE* out_;
  bool enabled_;
  std::chrono::steady_clock::time_point start_, lastDraw_;
};

}  // namespace vexa::balance
