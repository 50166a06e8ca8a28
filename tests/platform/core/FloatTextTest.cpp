// The float text helpers must give exactly what the native C++ library gives, since stored
// profiles and reports are written by both the native and the web builds.
#include "platform/core/FloatText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>

#include "platform/core/FloatTextCases.h"

namespace vx {
namespace {

// Without a format argument the library writes the shortest text that reads back as the same
// float. It adds no terminating zero, so the string is cut at r.ptr.
std::string Native(float f) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, r.ptr);
}
std::string Ours(float f) {
  char buf[64];
  auto r = ToChars(buf, buf + sizeof buf, f);
  EXPECT_EQ(r.ec, std::errc{});
  return std::string(buf, r.ptr);
}

TEST(FloatText, TableMatchesNativeAndOurs) {
  for (const auto& c : test::kFloatTextCases) {
    // Building the value from its bits keeps cases such as -0 and the smallest denormal exact,
    // with no decimal parsing in between.
    const float f = std::bit_cast<float>(c.bits);
    // The native text is checked too, which proves the table itself before it is used to judge the
    // helper.
    EXPECT_EQ(Native(f), c.text) << std::hex << c.bits;
    EXPECT_EQ(Ours(f), c.text) << std::hex << c.bits;
  }
}

TEST(FloatText, RandomFloatsMatchNative) {
  // A fixed seed repeats the same inputs on each run. Raw 32-bit patterns spread over the whole
  // exponent range, which evenly drawn decimals would not.
  std::mt19937 rng(7);
  int mismatches = 0;
  for (int i = 0; i < 200000; ++i) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (std::isnan(f)) continue;
    // The counter moves only on a mismatch, and just the first four are reported, so a broken
    // helper does not flood the log.
    if (Native(f) != Ours(f) && ++mismatches < 5) ADD_FAILURE() << Native(f) << " vs " << Ours(f);
  }
  // Values the game writes: a few decimals, small and large.
  for (int i = -100000; i <= 100000; i += 7) {
    const float f = static_cast<float>(i) / 100.f;
    EXPECT_EQ(Native(f), Ours(f));
  }
}

TEST(FloatText, DoublesMatchNative) {
  auto native = [](double d) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
  };
  auto ours = [](double d) {
    char buf[400];
    auto r = ToChars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
  };
  std::mt19937_64 rng(11);
  int mismatches = 0;
  for (int i = 0; i < 100000; ++i) {
    const double d = std::bit_cast<double>(static_cast<std::uint64_t>(rng()));
    if (std::isnan(d)) continue;
    if (native(d) != ours(d) && ++mismatches < 5) ADD_FAILURE() << native(d) << " vs " << ours(d);
  }
  // Edge values random bits are unlikely to hit: both zeros, the switch between plain and exponent
  // notation, a whole number too long to be held exactly, the smallest denormal and the largest
  // finite double.
  for (double d :
       {0.0, -0.0, 0.1, 1.2, 100.0, 1e6, 1e21, 1e22, 123456789012345678.0, 5e-324, 1.7976931348623157e308})
    EXPECT_EQ(native(d), ours(d));
}

TEST(FloatText, ToCharsReportsAShortBuffer) {
  char buf[4];
  // The shortest text, 0.33333334, needs ten characters and the buffer has four.
  EXPECT_EQ(ToChars(buf, buf + sizeof buf, 0.33333334f).ec, std::errc::value_too_large);
}

TEST(FloatText, FromCharsMatchesNative) {
  const char* inputs[] = {"1.5",     "-2",        "0.001",
                          "1e3",     "1e",        "1e+",
                          "2.5e-3x", "+1",        " 1",
                          "",        "-",         ".",
                          ".5",      "5.",        "0x10",
                          "inf",     "-Infinity", "infinit",
                          "nan",     "NaN(12)",   "nanx",
                          "1e400",   "-1e400",    "1e-400",
                          "abc",     "12abc",     "3.14159265358979323846",
                          "1..2",    "00012",     "4.9e-324"};
  for (const char* in : inputs) {
    const std::string s(in);
    // Both start at the same odd value because a failed parse leaves its output untouched: after
    // "abc" both must still hold -7.
    double a = -7.0, b = -7.0;
    const auto ra = std::from_chars(s.data(), s.data() + s.size(), a);
    const auto rb = FromChars(s.data(), s.data() + s.size(), b);
    EXPECT_EQ(ra.ec, rb.ec) << '"' << s << '"';
    // The stop position matters as much as the value: "1e" has no exponent digits, so parsing ends
    // after one character, while "2.5e-3x" ends after six.
    EXPECT_EQ(ra.ptr - s.data(), rb.ptr - s.data()) << '"' << s << '"';
    // NaN never equals itself, so it is only tested for being NaN. Other results are compared bit
    // for bit.
    if (std::isnan(a))
      EXPECT_TRUE(std::isnan(b)) << s;
    else
      EXPECT_EQ(std::bit_cast<std::uint64_t>(a), std::bit_cast<std::uint64_t>(b)) << '"' << s << '"';
  }
}

}  // namespace
}  // namespace vx
