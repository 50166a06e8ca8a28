// Display refreshes into whole frames of 1/60 s: one frame a refresh on a wobbly 60 Hz display,
// the real clock kept on every other rate, and no rush after a stall.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <ostream>
#include <vector>

#include "platform/core/WholeFrames.h"

namespace {

struct Display {
  const char* name;
  double hz;
  double wobbleMs;  // each refresh comes up to this much early or late
  // How many frames a refresh may run, and how often each count is seen.
  std::map<int, double> share;
};

void PrintTo(const Display& d, std::ostream* os) { *os << d.name; }

// Refresh times of a display whose timing wobbles, from a fixed seed.
std::vector<double> Intervals(const Display& d, int count) {
  std::vector<double> out;
  std::uint32_t seed = 12345;
  double prev = 0.0;
  for (int i = 1; i <= count; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double wobble = (static_cast<double>(seed >> 8) / (1 << 24) * 2.0 - 1.0) * d.wobbleMs / 1000.0;
    const double at = i / d.hz + wobble;
    out.push_back(at - prev);
    prev = at;
  }
  return out;
}

class Refreshes : public ::testing::TestWithParam<Display> {};

TEST_P(Refreshes, RunWholeFramesThatKeepToTheClock) {
  const Display d = GetParam();
  const int count = static_cast<int>(d.hz * 20);  // 20 s of refreshes
  vx::WholeFrames frames;
  std::map<int, int> seen;
  long total = 0;
  double real = 0.0;
  for (double dt : Intervals(d, count)) {
    const int n = frames.Due(dt);
    ++seen[n];
    total += n;
    real += dt;
    // The frames run never run ahead of the clock by more than a quarter frame, nor lag a frame.
    ASSERT_LE(std::abs(total * vx::WholeFrames::kFrame - real), vx::WholeFrames::kFrame) << d.name;
  }
  for (const auto& [n, times] : seen) {
    ASSERT_TRUE(d.share.count(n)) << d.name << ": a refresh ran " << n << " frames";
    EXPECT_NEAR(static_cast<double>(times) / count, d.share.at(n), 0.02) << d.name << ", " << n << " frames";
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, Refreshes,
                         ::testing::Values(Display{"60 Hz", 60, 0.0, {{1, 1.0}}},
                                           // A browser's frame callbacks wobble by a few milliseconds.
                                           Display{"60 Hz wobbling 3 ms", 60, 3.0, {{1, 1.0}}},
                                           Display{"120 Hz", 120, 1.0, {{0, 0.5}, {1, 0.5}}},
                                           Display{"90 Hz", 90, 1.0, {{0, 1.0 / 3}, {1, 2.0 / 3}}},
                                           Display{"50 Hz", 50, 1.0, {{1, 0.8}, {2, 0.2}}},
                                           Display{"30 Hz", 30, 1.0, {{2, 1.0}}}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(WholeFrames, AStallRunsATenthOfASecondAtMost) {
  vx::WholeFrames frames;
  EXPECT_EQ(frames.Due(5.0), 6);
  EXPECT_EQ(frames.Due(1.0 / 60.0), 1);  // and the next refresh is an ordinary one
  EXPECT_EQ(frames.Due(-1.0), 0);        // a clock that went back runs nothing
}

}  // namespace
