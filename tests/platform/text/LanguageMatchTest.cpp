/*
 * Pins down how a wished-for language becomes one of the shipped ones. A wish may be a browser tag
 * or a POSIX locale; it is matched singly first, then as a list in order of preference. Last, the
 * list itself is drawn from environment variables through a lookup function, so the real
 * environment plays no part.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/text/LanguageMatch.h"

namespace vx {
namespace {

// Chinese ships in one script and Portuguese in one region: zh-TW therefore finds nothing, while
// pt-PT still lands on pt-BR.
const std::vector<std::string> kShipped{"en", "es", "pt-BR", "fr", "de", "it", "ru", "tr", "id", "ja", "ko", "zh-Hans"};

TEST(LanguageMatch, NearestShippedLanguageForBrowserTagsAndPosixLocales) {
  const struct {
    const char* wanted;
    const char* match;  // "" for none
  } kCases[] = {
      {"de", "de"},         {"de-AT", "de"},       {"de_CH.UTF-8", "de"},  {"pt-PT", "pt-BR"},
      {"pt", "pt-BR"},      {"PT-br", "pt-BR"},    {"zh-CN", "zh-Hans"},   {"zh-SG", "zh-Hans"},
      {"zh", "zh-Hans"},    {"zh-Hans-HK", "zh-Hans"}, {"zh_CN.GB2312", "zh-Hans"}, {"zh-TW", ""},
      {"zh-HK", ""},        {"zh-Hant", ""},       {"ja_JP.UTF-8", "ja"},  {"sr@latin", ""},
      {"ru_RU.UTF-8@euro", "ru"}, {"en-GB", "en"}, {"C", ""},             {"POSIX", ""},
      {"C.UTF-8", ""},      {"", ""},              {"nl-NL", ""},          {"es-419", "es"},
  };
  // No match becomes the empty string, so one comparison serves both outcomes.
  for (const auto& c : kCases) EXPECT_EQ(MatchLanguage(c.wanted, kShipped).value_or(""), c.match) << c.wanted;
}

TEST(LanguageMatch, TheFirstWishThatMatchesWins) {
  EXPECT_EQ(BestLanguage({"nl-NL", "zh-TW", "fr-CA", "de"}, kShipped), "fr");
  EXPECT_FALSE(BestLanguage({"nl", "sv"}, kShipped));
  EXPECT_FALSE(BestLanguage({}, kShipped));
}

TEST(LanguageMatch, EnvironmentIsReadAsTheCLibraryDoes) {
  // The inner lambda owns a copy of the map, which keeps the returned c_str() pointers valid while
  // they are read.
  const auto with = [](std::map<std::string, std::string> env) {
    return EnvironmentLanguages([env](const char* name) -> const char* {
      const auto it = env.find(name);
      return it == env.end() ? nullptr : it->second.c_str();
    });
  };
  EXPECT_EQ(with({{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "ja_JP"}}),
            std::vector<std::string>{"ja_JP"});
  // An empty LC_ALL counts as unset, so LC_MESSAGES is next in line, before LANG.
  EXPECT_EQ(with({{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", ""}}),
            std::vector<std::string>{"fr_FR"});
  EXPECT_EQ(with({{"LANG", "de_DE.UTF-8"}}), std::vector<std::string>{"de_DE.UTF-8"});
  EXPECT_TRUE(with({}).empty());
}

}  // namespace
}  // namespace vx
