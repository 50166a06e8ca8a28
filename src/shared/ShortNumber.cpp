#include "shared/ShortNumber.h"

#include <cstdio>
#include <cstdlib>

namespace vexa {

std::string ShortNumber(long long n) {
  const bool negative = n < 0;
  // Unsigned, so the most negative value has a magnitude too.
  const unsigned long long m = negative ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  if (m <= 9999) return std::to_string(n);
  static constexpr struct {
    unsigned long long unit;
    char suffix;
  } kUnits[] = {{1'000'000'000'000'000ULL, 'Q'}, {1'000'000'000'000ULL, 'T'}, {1'000'000'000ULL, 'B'},
                {1'000'000ULL, 'M'}, {1'000ULL, 'K'}};
  for (const auto& u : kUnits) {
    if (m < u.unit) continue;
    // Tenths cut off, never rounded up: 999,999 reads 999.9K, not 1000K.
    const unsigned long long tenths = m / (u.unit / 10);
    char buf[40];
    if (tenths % 10 == 0 || tenths >= 1000)
      std::snprintf(buf, sizeof buf, "%s%llu%c", negative ? "-" : "", tenths / 10, u.suffix);
    else
      std::snprintf(buf, sizeof buf, "%s%llu.%llu%c", negative ? "-" : "", tenths / 10, tenths % 10, u.suffix);
    return buf;
  }
  return std::to_string(n);
}

}  // namespace vexa
