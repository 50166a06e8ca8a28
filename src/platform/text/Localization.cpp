/*
 * Keeps the registered languages in two parallel lists, codes and file texts, and resolves text
 * ids against them. A file is parsed when its language is switched to, except the source's, which
 * is parsed as it is added. Lookups try the table in use first and then the source, so a language
 * still waiting for its file shows source texts until the file arrives.
 */
#include "platform/text/Localization.h"

#include <algorithm>

namespace vx {

namespace {
constexpr const char* kUnitIds[] = {"number.thousand", "number.million", "number.billion", "number.trillion",
                                    "number.quadrillion"};
}  // namespace

bool Localization::Add(std::string language, std::string_view json, std::string* why) {
  if (const auto it = std::find(codes_.begin(), codes_.end(), language); it != codes_.end()) {
    // The slot is empty when Await registered the language ahead of its file.
    std::optional<std::string>& file = files_[static_cast<std::size_t>(it - codes_.begin())];
    if (file) return true;  // a file, once here, stays
    file.emplace(json);
    // If the language was already chosen, it has been showing source texts. Using it again parses
    // the file and raises the version.
    return language != inUse_ || Use(language, why);
  }
  if (codes_.empty()) {
    // Parsed before anything is registered, so a source that fails leaves both lists empty.
    source_ = StringTable::Parse(language, json, why);
    if (!source_) return false;
  }
  codes_.push_back(std::move(language));
  files_.emplace_back(json);
  if (codes_.size() == 1) Use(codes_.front());
  return true;
}

void Localization::Await(std::string language) {
  if (Has(language)) return;
  codes_.push_back(std::move(language));
  files_.emplace_back();
}

bool Localization::Arrived(std::string_view language) const {
  const auto it = std::find(codes_.begin(), codes_.end(), language);
  return it != codes_.end() && files_[static_cast<std::size_t>(it - codes_.begin())].has_value();
}

bool Localization::Has(std::string_view language) const {
  return std::find(codes_.begin(), codes_.end(), language) != codes_.end();
}

bool Localization::Use(std::string_view language, std::string* why) {
  const auto it = std::find(codes_.begin(), codes_.end(), language);
  if (it == codes_.end()) {
    if (why) *why = "no texts for language \"" + std::string(language) + "\"";
    return false;
  }
  const std::optional<std::string>& file = files_[static_cast<std::size_t>(it - codes_.begin())];
  std::optional<StringTable> table;
  // The source was parsed when it was added, and Find falls back to it: in use, it needs no
  // second table (the start would parse it twice more).
  const bool source = source_ && it == codes_.begin();
  // An awaited language has no file yet: the switch succeeds with no table of its own.
  if (file && !source) {
    table = StringTable::Parse(*it, *file, why);
    if (!table) return false;
  }
  // Nothing has changed up to here, so a failed parse keeps the old language. The table must be in
  // place before the number forms below, because Find reads it.
  current_ = std::move(table);
  inUse_ = *it;
  // A form that neither table has keeps its default. With "," as the decimal mark, 12500 reads
  // "12,5K".
  ShortForms forms;
  if (const std::string* d = Find("number.decimal", std::nullopt)) forms.decimal = *d;
  for (std::size_t k = 0; k < forms.units.size(); ++k)
    if (const std::string* u = Find(kUnitIds[k], std::nullopt)) forms.units[k] = *u;
  forms_ = std::move(forms);
  ++version_;
  return true;
}

const std::string& Localization::language() const {
  return inUse_;
}

const std::string* Localization::Find(std::string_view id, std::optional<long long> count) const {
  if (current_)
    if (const std::string* s = current_->Find(id, count)) return s;
  return source_ ? source_->Find(id, count) : nullptr;
}

std::string Localization::Text(std::string_view id, const std::vector<TextArg>& args) const {
  std::optional<long long> count;
  for (const TextArg& a : args)
    if (a.name == "count") count = a.number;
  const std::string* pattern = Find(id, count);
  if (!pattern) return std::string(id);
  if (args.empty()) return *pattern;
  // A copy, because numbers are turned into text here in the language's own forms before filling.
  std::vector<TextArg> shown = args;
  for (TextArg& a : shown)
    if (a.number) a.text = a.shortForm ? Short(*a.number) : std::to_string(*a.number);
  return FillPlaceholders(*pattern, shown);
}

std::string Localization::Short(long long n) const { return ShortNumber(n, forms_); }

}  // namespace vx
