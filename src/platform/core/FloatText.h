#pragma once
// Float to text and text to double as std::to_chars / std::from_chars do them (shortest text that
// reads back as the same float; a strict decimal reader), for C++ libraries that lack the
// floating-point overloads. Same results everywhere, so stored files and reports read alike.
#include <charconv>
#include <string>

namespace vx {

// As std::to_chars(first, last, value): the fewest digits that read back as `value`, in fixed
// or scientific notation, whichever is shorter (fixed on a tie); "inf", "nan" for the rest.
std::to_chars_result ToChars(char* first, char* last, float value);
std::to_chars_result ToChars(char* first, char* last, double value);
// The same text as a string.
std::string ToText(float value);
std::string ToText(double value);

// As std::from_chars(first, last, value) in the general format: an optional '-', decimal digits
// with an optional point and exponent, or inf / infinity / nan; no '+', spaces or hex.
// Out of range leaves `value` alone and reports std::errc::result_out_of_range.
std::from_chars_result FromChars(const char* first, const char* last, double& value);

}  // namespace vx
