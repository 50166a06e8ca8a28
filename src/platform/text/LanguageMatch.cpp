/*
 * Chooses which shipped translation fits a player's languages. BestLanguage takes the wishes in
 * order, and the first that MatchLanguage can serve wins. Tags are compared in normalised form,
 * but the result keeps the shipped spelling.
 */
#include "platform/text/LanguageMatch.h"

#include <cctype>

namespace vx {

namespace {

// Lower case, '-' between subtags, without a POSIX codeset or modifier.
std::string Normalise(std::string_view tag) {
  // "zh_TW.UTF-8" becomes "zh-tw".
  tag = tag.substr(0, tag.find_first_of(".@"));
  std::string out;
  for (const char c : tag) out += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Gives at least one element, even for empty text, so callers may use front().
std::vector<std::string> Subtags(const std::string& tag) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= tag.size()) {
    const std::size_t end = tag.find('-', start);
    out.push_back(tag.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// Chinese in Traditional characters: said by the script, else by the region that writes them.
bool Traditional(const std::vector<std::string>& subtags) {
  // A script anywhere outranks the region: "zh-hans-hk" is not Traditional.
  for (std::size_t k = 1; k < subtags.size(); ++k)
    if (subtags[k] == "hans" || subtags[k] == "hant") return subtags[k] == "hant";
  for (std::size_t k = 1; k < subtags.size(); ++k)
    if (subtags[k] == "tw" || subtags[k] == "hk" || subtags[k] == "mo") return true;
  return false;
}

}  // namespace

std::optional<std::string> MatchLanguage(std::string_view wanted, const std::vector<std::string>& shipped) {
  const std::string tag = Normalise(wanted);
  if (tag.empty() || tag == "c" || tag == "posix") return std::nullopt;
  for (const std::string& s : shipped)
    if (Normalise(s) == tag) return s;
  const std::vector<std::string> subtags = Subtags(tag);
  // Traditional Chinese needs an exact match; falling through could return a Simplified
  // translation.
  if (subtags.front() == "zh" && Traditional(subtags)) return std::nullopt;
  // Among several of one language the first listed wins: "pt" with "pt-BR", "pt-PT" gives "pt-BR".
  for (const std::string& s : shipped)
    if (Subtags(Normalise(s)).front() == subtags.front()) return s;
  return std::nullopt;
}

std::optional<std::string> BestLanguage(const std::vector<std::string>& wishes,
                                        const std::vector<std::string>& shipped) {
  for (const std::string& w : wishes)
    if (auto m = MatchLanguage(w, shipped)) return m;
  return std::nullopt;
}

std::vector<std::string> EnvironmentLanguages(const std::function<const char*(const char*)>& getenv) {
  // The first variable that is set and not empty decides alone.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = getenv(name); v && *v) return {v};
  return {};
}

}  // namespace vx
