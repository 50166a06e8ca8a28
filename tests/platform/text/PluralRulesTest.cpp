// The plural rules against the integer examples CLDR publishes with each rule (plurals.xml,
// "@integer" samples; "~" ranges written out).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/PluralRules.h"

namespace vx {
namespace {

// One language and category with the numbers that must fall into it; a language takes one row per
// category tested.
struct Samples {
  const char* language;
  PluralCategory category;
  std::vector<long long> numbers;
};

// Both ends are included and the extras follow unsorted: Range(2, 4, {0}) gives 2, 3, 4, 0.
std::vector<long long> Range(long long a, long long b, std::vector<long long> more = {}) {
  std::vector<long long> out;
  for (long long n = a; n <= b; ++n) out.push_back(n);
  out.insert(out.end(), more.begin(), more.end());
  return out;
}

// Stops short of 1000000, which French and Brazilian Portuguese count as Many, not Other.
const std::vector<long long> kBig{100, 1000, 10000, 100000};
using C = PluralCategory;

// Russian is the delicate one: 21 and 101 are One by their last digit, yet 111 is Many because its
// last two digits are 11; likewise 22 is Few but 112 Many. In Spanish 1000000 is Many and 1000001
// is Other again.
const Samples kCldr[] = {
    {"en", C::One, {1}},
    {"en", C::Other, Range(2, 16, {0, 100, 1000, 10000, 100000, 1000000})},
    {"de", C::One, {1}},
    {"de", C::Other, Range(2, 16, {0, 100, 1000, 10000, 100000, 1000000})},
    {"tr", C::One, {1}},
    {"tr", C::Other, Range(2, 16, {0, 100, 1000, 10000, 100000, 1000000})},
    {"es", C::One, {1}},
    {"es", C::Many, {1000000, 2000000, 3000000}},
    {"es", C::Other, Range(2, 16, {0, 100, 1000, 10000, 100000, 1000001})},
    {"it", C::One, {1}},
    {"it", C::Many, {1000000, 2000000, 3000000}},
    {"it", C::Other, Range(2, 16, {0, 100, 1000, 10000, 100000})},
    {"fr", C::One, {0, 1}},
    {"fr", C::Many, {1000000, 2000000, 3000000}},
    {"fr", C::Other, Range(2, 17, kBig)},
    {"pt-BR", C::One, {0, 1}},
    {"pt-BR", C::Many, {1000000, 2000000}},
    {"pt-BR", C::Other, Range(2, 17, kBig)},
    {"ru", C::One, {1, 21, 31, 41, 51, 61, 71, 81, 101, 1001}},
    {"ru", C::Few, {2, 3, 4, 22, 23, 24, 32, 33, 34, 42, 43, 44, 52, 53, 54, 62, 102, 1002}},
    {"ru", C::Many, Range(5, 19, {0, 100, 1000, 10000, 100000, 1000000, 111, 112, 114})},
    {"id", C::Other, Range(0, 15, {100, 1000, 10000, 100000, 1000000})},
    {"ja", C::Other, Range(0, 15, {100, 1000, 10000, 100000, 1000000})},
    {"ko", C::Other, Range(0, 15, {100, 1000, 10000, 100000, 1000000})},
    {"zh-Hans", C::Other, Range(0, 15, {100, 1000, 10000, 100000, 1000000})},
};

TEST(PluralRules, EveryShippedLanguageGivesCldrsExamples) {
  for (const Samples& s : kCldr) {
    // PluralOf answers Other for a language it doesn't know, so without this check the Other rows
    // would pass even if the rule were gone.
    EXPECT_TRUE(HasPluralRule(s.language)) << s.language;
    for (const long long n : s.numbers)
      EXPECT_EQ(PluralOf(s.language, n), s.category)
          << s.language << " " << n << " should be " << PluralCategoryName(s.category) << ", is "
          << PluralCategoryName(PluralOf(s.language, n));
  }
}

TEST(PluralRules, UnknownLanguagesAndNegativesAndNames) {
  EXPECT_FALSE(HasPluralRule("xx"));
  EXPECT_EQ(PluralOf("xx", 1), PluralCategory::Other);
  // The sign is dropped: -21 is judged as 21, which is One in Russian.
  EXPECT_EQ(PluralOf("ru", -21), PluralCategory::One);
  // LLONG_MIN has no positive counterpart in long long, so plain negation would overflow.
  EXPECT_EQ(PluralOf("en", LLONG_MIN), PluralCategory::Other);
  EXPECT_EQ(PluralOf("ru_RU", 3), PluralCategory::Few);
  // The six words must survive the trip to a category and back.
  for (const char* name : {"zero", "one", "two", "few", "many", "other"})
    EXPECT_EQ(PluralCategoryName(*PluralCategoryNamed(name)), name);
  EXPECT_FALSE(PluralCategoryNamed("ones"));
  EXPECT_FALSE(PluralCategoryNamed(""));
}

}  // namespace
}  // namespace vx
