#pragma once
// The game's texts in the language in use: every shipped language's table, the one in use and
// the source language (the first one added) that fills in what a translation lacks.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/NumberText.h"
#include "platform/text/StringTable.h"

namespace vx {

class Localization {
 public:
  // Registers a language's file (kept as text, parsed when the language is chosen). The first
  // one is the source and is in use until Use picks another; false, with why, when the source
  // does not parse.
  bool Add(std::string language, std::string_view json, std::string* why = nullptr);
  // The registered languages in the order they were added.
  const std::vector<std::string>& languages() const { return codes_; }
  bool Has(std::string_view language) const;

  // Switches to a registered language. False, keeping the one in use, for a language not
  // registered or a file that does not parse (why says which).
  bool Use(std::string_view language, std::string* why = nullptr);
  const std::string& language() const;
  // Counts the switches, so that whatever shows texts can tell it must write them again.
  int version() const { return version_; }

  // An entry's text with its placeholders filled in; a plural takes the form of the argument
  // "count". An id no table has comes back as itself, so the gap shows.
  std::string Text(std::string_view id, const std::vector<TextArg>& args = {}) const;
  // A number in the short form, with this language's decimal mark and units.
  std::string Short(long long n) const;

 private:
  const std::string* Find(std::string_view id, std::optional<long long> count) const;

  std::vector<std::string> codes_;
  std::vector<std::string> files_;
  std::optional<StringTable> source_, current_;
  ShortForms forms_;
  int version_ = 0;
};

}  // namespace vx
