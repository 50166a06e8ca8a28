// The shared generator: integer ranges exclude the upper bound, float ranges include both ends.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "platform/core/Random.h"

namespace {

using vx::Random;

TEST(Random, IntegerRangeExcludesTheUpperBound) {
  struct Case {
    int lo, hi;
  };
  for (const Case c : {Case{0, 3}, Case{-3, 2}, Case{0, 2}, Case{10, 11}, Case{-5, -4}}) {
    SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
    Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
      const int v = r.Range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LT(v, c.hi);
      seen.insert(v);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.hi - c.lo));  // every value shows up
  }
  Random r(1);
  EXPECT_EQ(r.Range(5, 5), 5);  // empty range: the lower bound
  EXPECT_EQ(r.Range(5, 2), 5);
  for (int i = 0; i < 1000; ++i) {
    const int v = r.Range(INT_MIN, INT_MAX);
    EXPECT_LT(v, INT_MAX);
  }
}

TEST(Random, FloatRangeIncludesBothEnds) {
  Random r(3);
  bool sawLo = false, sawHi = false;
  // Both ends come up about once in 2^24 draws; the seed makes this exact and repeatable.
  for (long long i = 0; i < (1LL << 27) && !(sawLo && sawHi); ++i) {
    const float v = r.Value();
    ASSERT_GE(v, 0.f);
    ASSERT_LE(v, 1.f);
    sawLo |= v == 0.f;
    sawHi |= v == 1.f;
  }
  EXPECT_TRUE(sawLo);
  EXPECT_TRUE(sawHi);
  for (int i = 0; i < 10000; ++i) {
    const float v = r.Range(-2.5f, 4.f);
    ASSERT_GE(v, -2.5f);
    ASSERT_LE(v, 4.f);
  }
  EXPECT_EQ(r.Range(1.5f, 1.5f), 1.5f);
}

TEST(Random, SameSeedSameSequence) {
  Random a(42), b(42), c(43);
  std::vector<std::uint32_t> sa, sc;
  for (int i = 0; i < 100; ++i) {
    const auto x = a.NextU32();
    EXPECT_EQ(x, b.NextU32());
    sa.push_back(x);
    sc.push_back(c.NextU32());
  }
  EXPECT_NE(sa, sc);
  a.Seed(42);  // re-seeding starts the sequence over
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.NextU32(), sa[static_cast<std::size_t>(i)]);
  // Mixed calls stay in step too.
  Random d(9), e(9);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(d.Range(0, 101), e.Range(0, 101));
    EXPECT_EQ(d.Range(0.f, 1.f), e.Range(0.f, 1.f));
  }
}

TEST(Random, RangeOf101IsRoughlyUniform) {
  // The game draws r in 0..100 for bin points; a chi-square test over 101 cells.
  constexpr int kCells = 101, kPerCell = 1000;
  for (const std::uint64_t seed : {1ULL, 2ULL, 12345ULL}) {
    Random r(seed);
    std::vector<int> counts(kCells, 0);
    for (int i = 0; i < kCells * kPerCell; ++i) ++counts[static_cast<std::size_t>(r.Range(0, kCells))];
    double chi2 = 0.0;
    for (int c : counts) chi2 += (c - kPerCell) * (c - kPerCell) / static_cast<double>(kPerCell);
    // 100 degrees of freedom: mean 100, standard deviation about 14.
    EXPECT_LT(chi2, 160.0) << "seed " << seed;
    EXPECT_GT(chi2, 50.0) << "seed " << seed << " (too even to be random)";
  }
}

}  // namespace
