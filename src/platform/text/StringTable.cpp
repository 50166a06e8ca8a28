/*
 * Turns one language's JSON into a flat map from dotted ids to entries, then serves lookups and
 * placeholder filling from it. Parsing walks the nested objects depth first and stops at the first
 * bad entry, whose reason discards the whole table. Each stored entry has an Other form, and
 * lookups depend on that.
 */
#include "platform/text/StringTable.h"

#include <nlohmann/json.hpp>

namespace vx {

namespace {

using nlohmann::json;

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The placeholder name at `at` (just after a '{'), or empty when what follows is not one.
std::string_view NameAt(std::string_view s, std::size_t at) {
  std::size_t end = at;
  while (end < s.size() && IsNameChar(s[end])) ++end;
  // A name needs at least one character and its closing brace, so "{}", "{a b}" and an unfinished
  // "{name" stay ordinary text.
  if (end == at || end >= s.size() || s[end] != '}') return {};
  return s.substr(at, end - at);
}

// An object is a plural when each of its keys names a category and each value is a text.
bool LooksPlural(const json& o) {
  // An empty object is a group without entries; as a plural it would fail for lack of "other".
  if (o.empty()) return false;
  for (const auto& [key, value] : o.items())
    if (!PluralCategoryNamed(key) || !value.is_string()) return false;
  return true;
}

bool Walk(const json& o, const std::string& prefix, std::map<std::string, StringTable::Entry, std::less<>>& out,
          std::string& why) {
  for (const auto& [key, value] : o.items()) {
    const std::string id = prefix.empty() ? key : prefix + "." + key;
    // A dot inside a key could give the same id as a nested path: "a.b" against "b" within "a".
    if (key.empty() || key.find('.') != std::string::npos) {
      why = "\"" + id + "\": a key may not be empty or hold a dot";
      return false;
    }
    StringTable::Entry e;
    if (value.is_string()) {
      e.forms[PluralCategory::Other] = value.get<std::string>();
    } else if (value.is_object() && LooksPlural(value)) {
      // Find falls back to this form with at(), which would throw if it were absent.
      if (!value.contains("other")) {
        why = "\"" + id + "\": a plural needs an \"other\" form";
        return false;
      }
      e.plural = true;
      // Dereferencing the category is valid because LooksPlural has already accepted each key.
      for (const auto& [cat, text] : value.items()) e.forms[*PluralCategoryNamed(cat)] = text.get<std::string>();
    } else if (value.is_object()) {
      if (!Walk(value, id, out, why)) return false;
      continue;
    } else {
      why = "\"" + id + "\": an entry is a text or an object, not " + std::string(value.type_name());
      return false;
    }
    out.emplace(id, std::move(e));
  }
  return true;
}

}  // namespace

std::optional<StringTable> StringTable::Parse(std::string language, std::string_view text, std::string* why) {
  std::string reason;
  StringTable t;
  t.language_ = std::move(language);
  // With exceptions turned off, malformed input comes back as a discarded value, checked next.
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object())
    reason = "not a JSON object";
  else
    Walk(doc, "", t.entries_, reason);
  // An empty reason means success, so each failing path in Walk has to set one.
  if (reason.empty()) return t;
  if (why) *why = t.language_ + ": " + reason;
  return std::nullopt;
}

const std::string* StringTable::Find(std::string_view id, std::optional<long long> count) const {
  const auto it = entries_.find(id);
  if (it == entries_.end()) return nullptr;
  const Entry& e = it->second;
  // The category follows this table's language, so a source text used as a fallback is inflected
  // by the source's rule.
  if (e.plural && count) {
    const auto form = e.forms.find(PluralOf(language_, *count));
    if (form != e.forms.end()) return &form->second;
  }
  return &e.forms.at(PluralCategory::Other);
}

std::string FillPlaceholders(std::string_view pattern, const std::vector<TextArg>& args) {
  std::string out;
  out.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const std::string_view name = pattern[i] == '{' ? NameAt(pattern, i + 1) : std::string_view();
    const TextArg* arg = nullptr;
    // When several arguments share a name, the last one wins.
    for (const TextArg& a : args)
      if (!name.empty() && a.name == name) arg = &a;
    if (!arg) {
      out += pattern[i];
      continue;
    }
    out += arg->text;
    // Skips the name and closing brace; the loop's own step passes the opening one. For "{n}" at
    // 0, i becomes 2, then 3. Inserted text is not scanned again, so braces in it stay as they
    // are.
    i += name.size() + 1;
  }
  return out;
}

std::vector<std::string> PlaceholdersOf(std::string_view pattern) {
  std::vector<std::string> out;
  // A name used twice is listed twice.
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] == '{')
      if (const std::string_view name = NameAt(pattern, i + 1); !name.empty()) out.emplace_back(name);
  return out;
}

}  // namespace vx
