// The translations against the English table: every language has every id, with the same
// placeholders and inline pictures, and plurals in its own CLDR categories only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Used only to tell a plural entry from a group of ids. Which of these categories a language may
// use is checked separately, against kCategories.
const std::set<std::string> kPluralKeys = {"zero", "one", "two", "few", "many", "other"};

// The languages shipped and the plural categories CLDR gives each.
const std::map<std::string, std::set<std::string>> kCategories = {
    {"en", {"one", "other"}},          {"es", {"one", "many", "other"}}, {"pt-BR", {"one", "many", "other"}},
    {"fr", {"one", "many", "other"}},  {"de", {"one", "other"}},         {"it", {"one", "many", "other"}},
    {"ru", {"one", "few", "many", "other"}}, {"tr", {"one", "other"}},   {"id", {"other"}},
    {"ja", {"other"}},                 {"ko", {"other"}},                {"zh-Hans", {"other"}},
};

std::filesystem::path Strings() {
  // Without VEXA_SOURCE_DIR the path is relative, so the test must then run from the folder that
  // holds data/strings.
  const char* dir = std::getenv("VEXA_SOURCE_DIR");
  return std::filesystem::path(dir ? dir : ".") / "data/strings";
}

bool IsPlural(const json& j) {
  // An object without "other" counts as a group, so its "one" would be flattened to an id ending
  // in ".one", which then fails the id checks.
  if (!j.is_object() || j.empty() || !j.contains("other")) return false;
  for (const auto& [k, v] : j.items())
    if (!kPluralKeys.count(k) || !v.is_string()) return false;
  return true;
}

// id -> the entry's forms (one for a plain string, one per category for a plural).
void Flatten(const json& j, const std::string& prefix, std::map<std::string, std::map<std::string, std::string>>& out) {
  for (const auto& [k, v] : j.items()) {
    const std::string id = prefix.empty() ? k : prefix + "." + k;
    if (v.is_string()) {
      // The empty category marks a plain string. The test accepts it in every language, even where
      // English has a plural.
      out[id][""] = v.get<std::string>();
    } else if (IsPlural(v)) {
      // Plurals are tested for before groups because both are JSON objects.
      for (const auto& [cat, text] : v.items()) out[id][cat] = text.get<std::string>();
    } else if (v.is_object()) {
      // Ids grow with the nesting: {"shop": {"title": "Hi"}} ends as out["shop.title"][""] = "Hi".
      Flatten(v, id, out);
    } else {
      out[id]["?"] = v.dump();  // neither text nor a group: reported below
    }
  }
}

// A multiset keeps repeats but not order: two gems in a text differ from one, while a translation
// may move them.
std::multiset<std::string> Marks(const std::string& text, const std::regex& re) {
  std::multiset<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    out.insert(it->str());
  return out;
}

std::map<std::string, std::map<std::string, std::string>> Load(const std::string& code) {
  std::ifstream in(Strings() / (code + ".json"));
  std::map<std::string, std::map<std::string, std::string>> out;
  // Parsing throws when the file cannot be opened or holds bad JSON, so the test checks that each
  // table exists before loading it.
  Flatten(json::parse(in), "", out);
  return out;
}

TEST(StringTables, EveryLanguageHasEveryEnglishIdWithItsPlaceholdersAndPictures) {
  if (!std::filesystem::exists(Strings() / "en.json")) GTEST_SKIP() << "no English table yet";
  const std::regex placeholder(R"(\{[A-Za-z_][A-Za-z0-9_]*\})"), picture(R"(<sprite=\d+>)");
  const auto english = Load("en");
  for (const auto& [code, categories] : kCategories) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(std::filesystem::exists(Strings() / (code + ".json"))) << "no table for " << code;
    const auto table = Load(code);
    for (const auto& [id, forms] : english) {
      auto it = table.find(id);
      if (it == table.end()) {
        ADD_FAILURE() << id << " is missing";
        continue;
      }
      // Placeholders are pooled over all forms of an entry, so "1 gem" beside "{n} gems" gives
      // just {n}, and a single form may leave it out.
      std::set<std::string> wanted, given;
      for (const auto& [cat, text] : forms)
        for (const std::string& m : Marks(text, placeholder)) wanted.insert(m);
      // Pictures are compared form by form, with the English form whose category sorts first
      // ("one" before "other").
      for (const auto& [cat, text] : it->second) {
        EXPECT_NE(cat, "?") << id << " is neither a text nor a plural";
        EXPECT_TRUE(cat.empty() || categories.count(cat)) << id << ": " << cat << " is no plural category of " << code;
        EXPECT_FALSE(text.empty()) << id << " is empty";
        for (const std::string& m : Marks(text, placeholder)) given.insert(m);
        // Each form draws the gem where English does.
        EXPECT_EQ(Marks(text, picture), Marks(forms.begin()->second, picture)) << id << " (" << cat << ")";
      }
      EXPECT_EQ(given, wanted) << id << ": placeholders differ from English";
    }
    // The reverse check finds ids that English lacks, such as misspelt ones.
    for (const auto& [id, forms] : table) EXPECT_TRUE(english.count(id)) << id << " is not an English id";
  }
  // No table for a language the game does not ship.
  for (const auto& e : std::filesystem::directory_iterator(Strings()))
    EXPECT_TRUE(kCategories.count(e.path().stem().string())) << e.path().filename();
}

}  // namespace
