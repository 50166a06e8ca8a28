/*
 * A PCG32 step turns two 64-bit words into 32-bit draws, which the range methods reshape; two
 * generators seeded alike agree only while they make the same calls in the same order.
 */
#include "platform/core/Random.h"

namespace vx {

void Random::Seed(std::uint64_t seed) {
  state_ = 0;
  // The low bit keeps the increment odd, which the generator needs for its full period.
  inc_ = (seed << 1u) | 1u;
  NextU32();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  NextU32();
}

std::uint32_t Random::NextU32() {
  const std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  // The 64-bit subtraction cannot overflow. With a span of 6, limit is 4, so draws 0 to 3 are
  // thrown away.
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(hi) - lo);
  // Rejection keeps every outcome equally likely.
  const std::uint32_t limit = (0u - span) % span;
  std::uint32_t r;
  do r = NextU32();
  while (r < limit);
  return static_cast<int>(static_cast<std::int64_t>(lo) + r % span);
}

float Random::Value() {
  // 24 bits over (2^24 - 1) reaches both 0 and 1 exactly.
  return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float Random::Range(float lo, float hi) {
  const float t = Value();
  if (t >= 1.0f) return hi;
  return lo + (hi - lo) * t;
}

}  // namespace vx
