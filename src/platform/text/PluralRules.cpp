/*
 * Picks the plural category of a whole number by cutting the language code to its primary subtag,
 * finding that in a small table and calling the rule stored there. Rules see only the magnitude,
 * as an unsigned number. A language missing from the table gets Other.
 */
#include "platform/text/PluralRules.h"

#include <array>
#include <cstdint>

namespace vx {

namespace {

using Rule = PluralCategory (*)(std::uint64_t i);

// In the order of PluralCategory, since both conversions between name and category use the
// position as the enum's value.
constexpr std::array<std::string_view, 6> kNames{"zero", "one", "two", "few", "many", "other"};

// Whole numbers only: CLDR's operands v and f are 0, n = i, and the compact exponent e is 0.
PluralCategory OneIfOne(std::uint64_t i) { return i == 1 ? PluralCategory::One : PluralCategory::Other; }
PluralCategory OnlyOther(std::uint64_t) { return PluralCategory::Other; }
// Romance languages call a round million "many": "1 million de boîtes".
bool RoundMillion(std::uint64_t i) { return i != 0 && i % 1000000 == 0; }
// 1 is One, 2,000,000 is Many, and 1,500,000 is Other because it is not a whole number of
// millions.
PluralCategory OneOrMillions(std::uint64_t i) {
  if (i == 1) return PluralCategory::One;
  return RoundMillion(i) ? PluralCategory::Many : PluralCategory::Other;
}
// French and Portuguese treat 0 like 1.
PluralCategory ZeroOrOneOrMillions(std::uint64_t i) {
  if (i <= 1) return PluralCategory::One;
  return RoundMillion(i) ? PluralCategory::Many : PluralCategory::Other;
}
// The last two digits take out the teens: 21 is One but 11 is Many, 22 is Few but 12 and 112 are
// Many. 0 and 5 to 9 fall through to Many.
PluralCategory Russian(std::uint64_t i) {
  const std::uint64_t last = i % 10, lastTwo = i % 100;
  if (last == 1 && lastTwo != 11) return PluralCategory::One;
  if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return PluralCategory::Few;
  return PluralCategory::Many;
}

struct LanguageRule {
  std::string_view language;  // the primary subtag
  Rule rule;
};
constexpr LanguageRule kRules[] = {
    {"en", OneIfOne},  {"de", OneIfOne},  {"tr", OneIfOne},  {"es", OneOrMillions},
    {"it", OneOrMillions}, {"fr", ZeroOrOneOrMillions}, {"pt", ZeroOrOneOrMillions},
    {"ru", Russian},   {"id", OnlyOther}, {"ja", OnlyOther}, {"ko", OnlyOther},
    {"zh", OnlyOther},
};

// Without a separator the search gives npos and the whole code is kept. Case counts: "pt-BR" gives
// "pt", but "PT" matches no rule.
std::string_view Primary(std::string_view language) { return language.substr(0, language.find_first_of("-_")); }

const LanguageRule* Find(std::string_view language) {
  const std::string_view primary = Primary(language);
  for (const LanguageRule& r : kRules)
    if (r.language == primary) return &r;
  return nullptr;
}

}  // namespace

std::optional<PluralCategory> PluralCategoryNamed(std::string_view name) {
  for (std::size_t k = 0; k < kNames.size(); ++k)
    if (kNames[k] == name) return static_cast<PluralCategory>(k);
  return std::nullopt;
}

std::string_view PluralCategoryName(PluralCategory c) { return kNames[static_cast<std::size_t>(c)]; }

PluralCategory PluralOf(std::string_view language, long long n) {
  // The rules look at the digits; a minus sign changes nothing.
  const std::uint64_t i = n < 0 ? 0ULL - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  // Negating as unsigned gives even the most negative value a magnitude, so -1 follows the rule
  // for 1.
  const LanguageRule* r = Find(language);
  return r ? r->rule(i) : PluralCategory::Other;
}

bool HasPluralRule(std::string_view language) { return Find(language) != nullptr; }

}  // namespace vx
