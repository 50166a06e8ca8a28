#include "platform/text/NumberText.h"

namespace vx {

std::string ShortNumber(long long n, const ShortForms& forms) {
  const bool negative = n < 0;
  // Unsigned, so the most negative value has a magnitude too.
  const unsigned long long m = negative ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  if (m <= 9999) return std::to_string(n);
  static constexpr unsigned long long kUnits[] = {1'000ULL, 1'000'000ULL, 1'000'000'000ULL, 1'000'000'000'000ULL,
                                                  1'000'000'000'000'000ULL};
  std::size_t k = forms.units.size();
  while (m < kUnits[k - 1]) --k;
  const unsigned long long unit = kUnits[k - 1];
  // Tenths cut off, never rounded up: 999,999 reads 999.9K, not 1000K.
  const unsigned long long tenths = m / (unit / 10);
  std::string number = (negative ? "-" : "") + std::to_string(tenths / 10);
  if (tenths % 10 != 0 && tenths < 1000) number += forms.decimal + std::to_string(tenths % 10);
  const std::string& pattern = forms.units[k - 1];
  const std::size_t at = pattern.find("{n}");
  if (at == std::string::npos) return number + pattern;
  return pattern.substr(0, at) + number + pattern.substr(at + 3);
}

}  // namespace vx
