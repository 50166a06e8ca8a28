/*
 * Follows translated text from JSON to the finished string. StringTable parses one language's file
 * into dotted ids, FillPlaceholders puts arguments into an entry, ShortNumber cuts large numbers
 * down, and Localization joins them: the first language added is the source, and the others fall
 * back to it entry by entry. Use and Add decide when the words in use change, and version() rises
 * with such a change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/Localization.h"
#include "platform/text/NumberText.h"
#include "platform/text/StringTable.h"

namespace vx {
namespace {

// home.level and only_english have no Russian twin, so they show the fallback to the source;
// neither table gives a form for billions.
constexpr const char* kEnglish = R"({
  "number": {"decimal": ".", "thousand": "{n}K"},
  "home": {"play": "TAP TO PLAY", "level": "LEVEL {level}"},
  "notice": {"boxes": {"one": "{count} BOX", "other": "{count} BOXES"}},
  "only_english": "SOURCE"
})";
constexpr const char* kRussian = R"({
  "number": {"decimal": ",", "thousand": "{n} K"},
  "home": {"play": "НАЖМИ"},
  "notice": {"boxes": {"one": "{count} ЯЩИК", "few": "{count} ЯЩИКА", "many": "{count} ЯЩИКОВ", "other": "{count} ЯЩИКА"}}
})";

TEST(StringTable, IdsArePathsAndEntriesAreTextsOrPlurals) {
  std::string why;
  const auto t = StringTable::Parse("en", kEnglish, &why);
  ASSERT_TRUE(t) << why;
  EXPECT_EQ(*t->Find("home.play"), "TAP TO PLAY");
  // A group has no text of its own, and a path can't go on past a text.
  EXPECT_EQ(t->Find("home"), nullptr);
  EXPECT_EQ(t->Find("home.play.more"), nullptr);
  EXPECT_EQ(*t->Find("notice.boxes", 1), "{count} BOX");
  EXPECT_EQ(*t->Find("notice.boxes", 0), "{count} BOXES");
  EXPECT_EQ(*t->Find("notice.boxes"), "{count} BOXES");  // without a count: other
  EXPECT_TRUE(t->entries().at("notice.boxes").plural);
  EXPECT_FALSE(t->entries().at("home.play").plural);
}

TEST(StringTable, MalformedFilesAreRefusedWithTheEntryNamed) {
  const struct {
    const char* json;
    const char* says;
  } kBad[] = {
      {"[1, 2]", "not a JSON object"},
      {"{\"a\": ", "not a JSON object"},
      {R"({"home": {"play": 3}})", "home.play"},
      {R"({"home": {"play": null}})", "home.play"},
      {R"({"home": {"list": ["a"]}})", "home.list"},
      {R"({"n": {"one": "1 BOX", "few": "2 BOXES"}})", "\"other\""},
      {R"({"a.b": "dotted"})", "dot"},
      {R"({"": "empty"})", "empty"},
  };
  for (const auto& c : kBad) {
    std::string why;
    EXPECT_FALSE(StringTable::Parse("xx", c.json, &why)) << c.json;
    // The message must contain the entry's path or the broken rule, not merely be non-empty.
    EXPECT_NE(why.find(c.says), std::string::npos) << c.json << " -> " << why;
  }
  // An object of plural words and other keys is a group, not a plural.
  const auto group = StringTable::Parse("xx", R"({"g": {"one": "A", "title": "B"}})");
  ASSERT_TRUE(group);
  EXPECT_EQ(*group->Find("g.one"), "A");
}

TEST(StringTable, PlaceholdersFillByNameAndOtherBracesStay) {
  // The value of why looks like a placeholder itself, which would expose a second pass over filled
  // text.
  const std::vector<TextArg> args{{"level", "12", 12}, {"why", "{level}", std::nullopt}};
  EXPECT_EQ(FillPlaceholders("LEVEL {level}, {level}!", args), "LEVEL 12, 12!");
  // Filled text is not filled again; unknown names, empty and unclosed braces stay as written.
  EXPECT_EQ(FillPlaceholders("{why} {who} {} {level", args), "{level} {who} {} {level");
  EXPECT_EQ(FillPlaceholders("{ level}", args), "{ level}");
  EXPECT_EQ(PlaceholdersOf("NEEDS {count}\n{missing} {} {x"), (std::vector<std::string>{"count", "missing"}));
}

TEST(Localization, TranslationFallsBackToTheSourceAndChoosesPluralsByItsOwnRule) {
  Localization t;
  ASSERT_TRUE(t.Add("en", kEnglish));
  ASSERT_TRUE(t.Add("ru", kRussian));
  EXPECT_EQ(t.language(), "en");
  EXPECT_EQ(t.Text("home.level", {Count("level", 7)}), "LEVEL 7");
  // Compared by order, not by exact amount: a switch may raise the version by more than one.
  const int before = t.version();
  ASSERT_TRUE(t.Use("ru"));
  EXPECT_GT(t.version(), before);
  EXPECT_EQ(t.Text("home.play"), "НАЖМИ");
  EXPECT_EQ(t.Text("only_english"), "SOURCE");
  EXPECT_EQ(t.Text("home.level", {Count("level", 7)}), "LEVEL 7");
  const struct {
    long long n;
    const char* text;
  } kBoxes[] = {{1, "1 ЯЩИК"}, {3, "3 ЯЩИКА"}, {5, "5 ЯЩИКОВ"}, {11, "11 ЯЩИКОВ"}, {21, "21 ЯЩИК"}, {22, "22 ЯЩИКА"}};
  // The Russian rule picks the form: 21 takes one, but 11 takes many; the English rule would give
  // other for both.
  for (const auto& b : kBoxes) EXPECT_EQ(t.Text("notice.boxes", {Count("count", b.n)}), b.text);
  EXPECT_EQ(t.Short(12500), "12,5 K");
  // The decimal comma is still the Russian one although the unit isn't.
  EXPECT_EQ(t.Short(2'100'000'000), "2,1B");  // a unit the file leaves out: the source's
  // An unknown id comes back as its own text instead of an empty string.
  EXPECT_EQ(t.Text("no.such.id"), "no.such.id");
  // And back: the source's own words and units, none of the translation's left over.
  const int translated = t.version();
  ASSERT_TRUE(t.Use("en"));
  EXPECT_GT(t.version(), translated);
  EXPECT_EQ(t.Text("home.play"), "TAP TO PLAY");
  EXPECT_EQ(t.Text("notice.boxes", {Count("count", 3)}), "3 BOXES");
  EXPECT_EQ(t.Short(12500), "12.5K");
}

TEST(Localization, AnUnknownOrBrokenLanguageLeavesTheOneInUse) {
  Localization t;
  std::string why;
  EXPECT_FALSE(t.Add("en", "{oops", &why));
  EXPECT_TRUE(t.languages().empty());
  ASSERT_TRUE(t.Add("en", kEnglish));
  // Add succeeds on this broken text because a language not in use shows its faults at Use; the
  // very first language, above, is checked at once.
  ASSERT_TRUE(t.Add("de", "{broken"));
  EXPECT_FALSE(t.Use("de", &why));
  EXPECT_NE(why.find("de"), std::string::npos) << why;
  EXPECT_FALSE(t.Use("xx", &why));
  EXPECT_EQ(t.language(), "en");
  EXPECT_EQ(t.Text("home.play"), "TAP TO PLAY");
}

TEST(Localization, AnAwaitedLanguageIsInUseInTheSourceWordsUntilItsFileArrives) {
  Localization t;
  ASSERT_TRUE(t.Add("en", kEnglish));
  t.Await("ru");
  t.Await("de");
  // Has covers awaited languages too, Arrived just those whose file came.
  EXPECT_TRUE(t.Has("ru"));
  EXPECT_FALSE(t.Arrived("ru"));
  EXPECT_TRUE(t.Arrived("en"));
  EXPECT_EQ(t.languages(), (std::vector<std::string>{"en", "ru", "de"}));

  // Chosen before its file is here: in use (so it is kept and the settings move on from it), in English.
  ASSERT_TRUE(t.Use("ru"));
  EXPECT_EQ(t.language(), "ru");
  EXPECT_EQ(t.Text("home.play"), "TAP TO PLAY");
  EXPECT_EQ(t.Short(12500), "12.5K");

  // Another awaited language's file leaves the one in use alone.
  const int before = t.version();
  ASSERT_TRUE(t.Add("de", R"({"home": {"play": "TIPPEN"}})"));
  // An unchanged version tells that no text in use has changed.
  EXPECT_EQ(t.version(), before);
  EXPECT_EQ(t.Text("home.play"), "TAP TO PLAY");

  // Its own file switches to it; a second copy changes nothing.
  ASSERT_TRUE(t.Add("ru", kRussian));
  EXPECT_GT(t.version(), before);
  EXPECT_EQ(t.Text("home.play"), "НАЖМИ");
  EXPECT_EQ(t.Short(12500), "12,5 K");
  const int arrived = t.version();
  // The second copy is accepted, hence true, but its text is dropped.
  ASSERT_TRUE(t.Add("ru", R"({"home": {"play": "OTHER"}})"));
  EXPECT_EQ(t.version(), arrived);
  EXPECT_EQ(t.Text("home.play"), "НАЖМИ");
  EXPECT_EQ(t.languages().size(), 3u);

  // A broken file that arrives for the language in use is refused; the source's words stay.
  t.Await("it");
  ASSERT_TRUE(t.Use("it"));
  std::string why;
  // Here Add refuses the broken file, unlike the German one in the test above, since Italian is in
  // use and its words are needed on arrival.
  EXPECT_FALSE(t.Add("it", "{broken", &why));
  EXPECT_NE(why.find("it"), std::string::npos) << why;
  EXPECT_EQ(t.Text("home.play"), "TAP TO PLAY");
}

TEST(ShortNumber, CutsTenthsOffWithTheLanguagesMarkAndUnits) {
  // The decimal mark comes first, then one pattern per unit from thousands up, each unit a
  // thousand times the last.
  const ShortForms german{",", {"{n} K", "{n} M", "{n} B", "{n} T", "{n} Q"}};
  const struct {
    long long n;
    const char* english;
    const char* german;
  } kCases[] = {
      {0, "0", "0"},
      {9999, "9999", "9999"},
      {-9999, "-9999", "-9999"},
      {10000, "10K", "10 K"},
      {12500, "12.5K", "12,5 K"},
      {999'999, "999K", "999 K"},
      {99'999, "99.9K", "99,9 K"},
      {1'000'000, "1M", "1 M"},
      {2'150'000'000, "2.1B", "2,1 B"},
      {-12'500, "-12.5K", "-12,5 K"},
      {LLONG_MIN, "-9223Q", "-9223 Q"},
  };
  // Digits are cut, not rounded: 99999 gives 99.9K and 2150000000 gives 2.1B. The tenth goes when
  // the whole part is long, as in 999999 to 999K, and when it is zero, as in 10K. Up to 9999 the
  // number stays whole.
  for (const auto& c : kCases) {
    EXPECT_EQ(ShortNumber(c.n), c.english) << c.n;
    EXPECT_EQ(ShortNumber(c.n, german), c.german) << c.n;
  }
}

}  // namespace
}  // namespace vx
