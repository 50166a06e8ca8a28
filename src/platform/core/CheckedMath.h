#pragma once
// Integer arithmetic on outside values (stored, remote, grown from them) that cannot overflow.
#include <algorithm>
#include <climits>
#include <cmath>

namespace vx {

// a + b, held at the ends of the int range instead of wrapping.
constexpr int SaturatingAdd(int a, long long b) {
  constexpr long long lo = INT_MIN, hi = INT_MAX;
  b = std::clamp(b, lo - hi, hi - lo);  // so that the sum below cannot overflow either
  return static_cast<int>(std::clamp(static_cast<long long>(a) + b, lo, hi));
}

// Towards zero, clamped to the int range before the conversion; NaN gives 0.
inline int TruncateToInt(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(std::trunc(v), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

}  // namespace vx
