#pragma once
// One language's texts, parsed from its JSON file: nested objects group entries, an entry's id is
// its path of keys joined by dots ("home.tap_to_play"), and an entry is a text or a plural (an
// object of CLDR categories, "other" among them). Texts hold {name} placeholders.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/PluralRules.h"

namespace vx {

// A value for a placeholder: a text as it stands, or a number shown in full or in the short form
// in the language in use. A plural entry is chosen by the number named "count".
struct TextArg {
  std::string name;
  std::string text;
  std::optional<long long> number;
  bool shortForm = false;
};

inline TextArg Count(std::string name, long long n) { return {std::move(name), {}, n, false}; }
inline TextArg ShortCount(std::string name, long long n) { return {std::move(name), {}, n, true}; }

class StringTable {
 public:
  struct Entry {
    bool plural = false;
    std::map<PluralCategory, std::string> forms;  // a plain text is its Other form
  };

  // The table, or none with the reason in `why` (the file is not an object of texts and plurals).
  static std::optional<StringTable> Parse(std::string language, std::string_view json, std::string* why = nullptr);

  const std::string& language() const { return language_; }
  const std::map<std::string, Entry, std::less<>>& entries() const { return entries_; }
  // The entry's text, for plurals the form `count` takes in this language (Other without a count or
  // when the file leaves that form out); null when the table has no such id.
  const std::string* Find(std::string_view id, std::optional<long long> count = {}) const;

 private:
  std::string language_;
  std::map<std::string, Entry, std::less<>> entries_;
};

// The pattern with each {name} that has an argument replaced by its text; other braces stay.
std::string FillPlaceholders(std::string_view pattern, const std::vector<TextArg>& args);
// The names of the placeholders in a pattern, in order.
std::vector<std::string> PlaceholdersOf(std::string_view pattern);

}  // namespace vx
