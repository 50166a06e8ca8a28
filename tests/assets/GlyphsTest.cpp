// The glyphs of the game's languages: every character of every string table can be drawn, and a
// CJK face is baked only for its own language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "assets/text/Glyphs.h"
#include "support/ScratchFolder.h"

namespace vexa::assets {
namespace {

std::filesystem::path Source() {
  const char* dir = std::getenv("VEXA_SOURCE_DIR");
  return dir ? dir : ".";
}

nlohmann::json ReadTable(const std::filesystem::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in);
}

std::string Hex(uint32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

// The shipped tables, and the small ones of this test until those exist.
TEST(Glyphs, EveryCharacterOfEveryTableHasAGlyph) {
  for (const std::filesystem::path& dir : {Source() / "tests/assets/strings", Source() / "data/strings"}) {
    if (!std::filesystem::exists(dir)) continue;
    SCOPED_TRACE(dir.string());
    std::map<std::string, std::vector<std::filesystem::path>> byScript;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      if (e.path().extension() != ".json") continue;
      byScript[std::string(ScriptOfLanguage(e.path().stem().string()).name)].push_back(e.path());
    }
    ASSERT_FALSE(byScript.empty());
    for (const auto& [script, files] : byScript) {
      const vx::Font font(FontStack(files.front().stem().string(), TablesIn(dir)));
      ASSERT_TRUE(font.Valid()) << font.Error();
      for (const std::filesystem::path& file : files) {
        std::string missing;
        for (const uint32_t cp : TableCodepoints(ReadTable(file)))
          if (!font.Holds(cp)) missing += " " + Hex(cp);
        EXPECT_EQ(missing, "") << file.filename() << " has characters the " << script << " atlas cannot draw";
      }
    }
  }
}

// A Latin-script language bakes no CJK page; each CJK language bakes its own face's pages, and
// only its own table's characters on them.
TEST(Glyphs, ACjkFaceIsBakedOnlyForItsOwnLanguage) {
  const std::filesystem::path dir = Source() / "tests/assets/strings";
  const vx::Font russian(FontStack("ru", TablesIn(dir)));
  EXPECT_EQ(russian.PageCount(), 1);
  EXPECT_TRUE(russian.Holds(0x0416));  // Ж, from the Russian table
  EXPECT_TRUE(russian.Holds(0x0130));  // İ, from the Turkish one
  EXPECT_FALSE(russian.Holds(0x30BF));  // タ
  const vx::Font japanese(FontStack("ja", TablesIn(dir)));
  EXPECT_EQ(japanese.PageCount(), 2);
  EXPECT_TRUE(japanese.Holds(0x30BF));
  EXPECT_FALSE(japanese.Holds(0xD0ED)) << "a Korean syllable baked for Japanese";
  EXPECT_TRUE(japanese.Holds(0x0416)) << "the Latin face stays under a CJK one";
}

TEST(Glyphs, TheCharactersOfATableComeFromEveryStringAtAnyDepth) {
  const nlohmann::json table = {{"a", "Ab"}, {"b", {{"one", "\xC3\xA9"}, {"other", {"\xE2\x80\xA6", 7}}}}, {"n", 12}};
  EXPECT_EQ(TableCodepoints(table), (std::vector<uint32_t>{'A', 'b', 0xE9, 0x2026}));

  vxtest::ScratchFolder folder;
  std::ofstream(folder.path() / "ja.json") << "{\"a\": \"\xE3\x82\xBF\"";  // cut short
  std::string error;
  EXPECT_FALSE(ScriptCodepoints(ScriptOfLanguage("ja"), TablesIn(folder.path()), &error));
  EXPECT_NE(error.find("ja.json"), std::string::npos) << error;
  // A language with no table yet adds nothing; the Latin face still holds what screens draw.
  const std::optional<std::vector<uint32_t>> latin = ScriptCodepoints(ScriptOfLanguage("de"), TablesIn(folder.path()));
  ASSERT_TRUE(latin);
  for (const uint32_t cp : {uint32_t{'0'}, uint32_t{'+'}, uint32_t{'x'}, uint32_t{0xF7}})
    EXPECT_NE(std::find(latin->begin(), latin->end(), cp), latin->end()) << cp;
  EXPECT_EQ(std::find(latin->begin(), latin->end(), 0xE9u), latin->end()) << "a letter no table uses";
}

}  // namespace
}  // namespace vexa::assets
