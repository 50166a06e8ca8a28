/*
 * Writes floats as their shortest round-trip text and reads doubles with a strict grammar, leaving
 * the numeric work to snprintf, strtof and strtod. Writing tries growing digit counts until the
 * value reads back equal, then lays those digits out in both notations and keeps the shorter.
 * Reading first finds how far the grammar matches and passes just that stretch to strtod, which by
 * itself would also accept spaces, '+' and hex.
 */
#include "platform/core/FloatText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vx {

namespace {

// Checks the room before copying, so a buffer that is too small stays untouched. No terminating
// zero is written; the returned pointer marks the end.
std::to_chars_result Put(char* first, char* last, const std::string& s) {
  if (last - first < static_cast<std::ptrdiff_t>(s.size())) return {last, std::errc::value_too_large};
  std::memcpy(first, s.data(), s.size());
  return {first + s.size(), std::errc{}};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWithNoCase(const char* p, const char* last, const char* word) {
  for (; *word; ++p, ++word) {
    if (p == last) return false;
    char c = *p;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *word) return false;
  }
  return true;
}

template <class T>
std::to_chars_result Shortest(char* first, char* last, T value, int maxDigits) {
  // signbit rather than a comparison with zero, so that -0.0 keeps its sign and prints as "-0".
  const bool negative = std::signbit(value);
  const std::string sign = negative ? "-" : "";
  if (std::isnan(value)) return Put(first, last, sign + "nan");
  if (std::isinf(value)) return Put(first, last, sign + "inf");
  if (value == T(0)) return Put(first, last, sign + "0");

  // The fewest significant digits whose correctly rounded decimal reads back as the same float.
  char buf[400];
  // 9 digits for float and 17 for double are enough to identify any value, so the last pass
  // matches at the latest; 0.1f already matches at one digit.
  for (int digits = 1; digits <= maxDigits; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(std::fabs(value)));
    // Reads back at the type's own precision: 0.1 read as a double differs from 0.1f, which would
    // force needless digits.
    const T back = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(buf, nullptr))
                                              : static_cast<T>(std::strtod(buf, nullptr));
    if (back == std::fabs(value)) break;
  }
  // buf is d[.ddd]e±XX: split into the digit string and the decimal exponent of its first digit.
  std::string mantissa;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (IsDigit(*p)) mantissa += *p;
  const int exponent = std::atoi(p + 1);
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  const int n = static_cast<int>(mantissa.size());

  std::string scientific = mantissa.substr(0, 1);
  if (n > 1) scientific += "." + mantissa.substr(1);
  char exp[16];
  std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  scientific += exp;

  // Fixed notation prints the integer part exactly and as many decimals as the digits need.
  const int decimals = std::max(0, n - 1 - exponent);
  // 1.25 has n 3 and exponent 0, hence 2 decimals; 1500 has n 2 and exponent 3, hence none. The
  // smallest double needs over 320 characters here, which is why buf is so large.
  std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(std::fabs(value)));
  const std::string fixed = buf;
  // 10000 ties with 1e+04 at five characters and stays fixed; 100000 is longer than 1e+05 and goes
  // scientific.
  return Put(first, last, sign + (scientific.size() < fixed.size() ? scientific : fixed));
}

}  // namespace

std::to_chars_result ToChars(char* first, char* last, float value) { return Shortest(first, last, value, 9); }
std::to_chars_result ToChars(char* first, char* last, double value) {
  return Shortest(first, last, value, 17);
}

std::string ToText(float value) {
  char buf[64];
  return std::string(buf, ToChars(buf, buf + sizeof buf, value).ptr);
}

std::string ToText(double value) {
  char buf[64];
  // The longest result is 24 characters (sign, 17 digits, point, e-308), so the buffer suffices
  // and the error code needs no check.
  return std::string(buf, ToChars(buf, buf + sizeof buf, value).ptr);
}

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  const char* end = nullptr;
  if (StartsWithNoCase(p, last, "inf")) {
    end = StartsWithNoCase(p, last, "infinity") ? p + 8 : p + 3;
  } else if (StartsWithNoCase(p, last, "nan")) {
    end = p + 3;
    // nan(letters, digits and underscores)
    const char* q = end;
    if (q != last && *q == '(') {
      ++q;
      while (q != last && (IsDigit(*q) || *q == '_' || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z')))
        ++q;
      // Without the closing bracket only "nan" counts as matched, and the result points at the
      // '('.
      if (q != last && *q == ')') end = q + 1;
    }
  } else {
    const char* q = p;
    bool any = false;
    while (q != last && IsDigit(*q)) ++q, any = true;
    if (q != last && *q == '.') {
      ++q;
      while (q != last && IsDigit(*q)) ++q, any = true;
    }
    if (!any) return {first, std::errc::invalid_argument};
    end = q;
    if (q != last && (*q == 'e' || *q == 'E')) {
      // An exponent counts only if it has a digit: "1e+" reads as 1 and leaves the result pointing
      // at the 'e'.
      const char* r = q + 1;
      if (r != last && (*r == '+' || *r == '-')) ++r;
      if (r != last && IsDigit(*r)) {
        while (r != last && IsDigit(*r)) ++r;
        end = r;
      }
    }
  }
  // The matched text alone, so strtod cannot read past it.
  const std::string text(first, end);
  errno = 0;
  const double v = std::strtod(text.c_str(), nullptr);
  // strtod may also report ERANGE for tiny subnormal results, which are kept. Only infinity, or
  // zero from text with a nonzero digit before the exponent, is refused.
  if (errno == ERANGE) {
    const bool overflow = std::isinf(v);
    bool nonzero = false;
    for (char c : text) {
      if (c == 'e' || c == 'E') break;
      if (c >= '1' && c <= '9') nonzero = true;
    }
    if (overflow || (v == 0.0 && nonzero)) return {end, std::errc::result_out_of_range};
  }
  value = v;
  return {end, std::errc{}};
}

}  // namespace vx
