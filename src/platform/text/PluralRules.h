#pragma once
// CLDR's cardinal plural rules for whole numbers, for the languages the game can ship: which form
// of a counted word a number takes ("1 box", "2 boxes"; Russian's one, few and many).
#include <optional>
#include <string_view>

namespace vx {

enum class PluralCategory { Zero, One, Two, Few, Many, Other };

// "one", "other", ...; none for any other word.
std::optional<PluralCategory> PluralCategoryNamed(std::string_view name);
std::string_view PluralCategoryName(PluralCategory c);

// The category of `n` in the language of a BCP 47 code ("ru", "pt-BR", "zh-Hans"); a language
// without a rule here has only Other.
PluralCategory PluralOf(std::string_view language, long long n);

// Whether the rule of this language is known here (a language without one still works, as Other).
bool HasPluralRule(std::string_view language);

}  // namespace vx
