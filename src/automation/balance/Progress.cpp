/*
 * Counts finished levels against a total and prints a bar or a line, held back by the time since
 * the last draw. Advance feeds Draw, and Finish, which the destructor also runs, switches output
 * off for good.
 */
#include "automation/balance/Progress.h"

#include <unistd.h>

#include <algorithm>
#include <string>

namespace vexa::balance {

// The floor of 1 keeps Draw's division by total_ defined. A null `out` turns drawing off, and is
// tested before fileno could be called on it.
Progress::Progress(int total, std::FILE* out, std::optional<bool> terminal, double lineSeconds)
    : total_(std::max(total, 1)),
      out_(out),
      enabled_(out != nullptr),
      terminal_(terminal ? *terminal : out && ::isatty(::fileno(out)) == 1),
      lineSeconds_(lineSeconds),
      start_(std::chrono::steady_clock::now()),
      lastDraw_(start_) {
  if (enabled_ && terminal_) Draw(true);
}

Progress::~Progress() { Finish(); }

void Progress::Advance(int n) {
  done_ = std::min(total_, done_ + n);
  // The step that reaches the total skips the wait, so the final count is shown.
  if (enabled_) Draw(done_ == total_);
}

void Progress::Finish() {
  if (!enabled_) return;
  if (terminal_) std::fprintf(out_, "\r\033[K");
  std::fflush(out_);
  enabled_ = false;
}

void Progress::Draw(bool always) {
  const auto now = std::chrono::steady_clock::now();
  const double since = std::chrono::duration<double>(now - lastDraw_).count();
  if (!always && since < (terminal_ ? 0.1 : lineSeconds_)) return;
  lastDraw_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = seconds > 0.0 ? done_ / seconds : 0.0;
  constexpr int kWidth = 30;
  const int filled = done_ * kWidth / total_;
  const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                          std::string(static_cast<std::size_t>(kWidth - filled), '.');
  char left[32] = "--:--";
  // With 30 of 120 levels done in 15 s the rate is 2, so 90 / 2 = 45 s prints as 0:45.
  if (rate > 0.0) {
    const int s = static_cast<int>((total_ - done_) / rate + 0.5);
    std::snprintf(left, sizeof left, "%d:%02d", s / 60, s % 60);
  }
  if (terminal_)
    std::fprintf(out_, "\r\033[K[%s] %d/%d levels  %.1f levels/s  %s left", bar.c_str(), done_, total_, rate, left);
  else
    std::fprintf(out_, "balance: %d/%d levels, %.1f levels/s, %s left\n", done_, total_, rate, left);
  std::fflush(out_);
}

}  // namespace vexa::balance
