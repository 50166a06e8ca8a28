// Typed entries, reading rules, persistence, file format and damaged files.
#include "platform/storage/PrefStore.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/Clock.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/storage/StorageTestSupport.h"

namespace {

using vx::PrefKind;
using vx::PrefStore;
using vxtest::LogCatcher;
using vxtest::ReadAll;
using vxtest::ScratchFolder;
using vxtest::WriteAll;

// Comparing bits tells 0.f from -0.f, which == treats as equal.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Gives the value at index i its own key, such as "f0" or "f12". Writing and reading both build
// keys here, so each value is compared with the one saved from the same index.
std::string FloatKey(std::size_t i) {
  std::string k = "f";
  k += std::to_string(i);
  return k;
}

TEST(PrefStoreMemory, TypedEntriesAndReadingRules) {
  PrefStore s;
  s.SetInt("GemCount", 300);
  s.SetFloat("rc_ts", 1.2f);
  s.SetString("name", "Ada");
  // The fallbacks here differ from the stored values, so a lookup that missed its key would show
  // up.
  EXPECT_EQ(s.GetInt("GemCount", -1), 300);
  EXPECT_EQ(s.GetFloat("rc_ts", -1.f), 1.2f);
  EXPECT_EQ(s.GetString("name", "x"), "Ada");
  EXPECT_EQ(s.Kind("GemCount"), PrefKind::Int);
  EXPECT_EQ(s.Kind("rc_ts"), PrefKind::Float);
  EXPECT_EQ(s.Kind("name"), PrefKind::String);

  // Another kind under the key: that kind's zero value, never the caller's fallback.
  EXPECT_EQ(s.GetInt("rc_ts", 7), 0);
  EXPECT_EQ(s.GetInt("name", 7), 0);
  EXPECT_EQ(s.GetFloat("GemCount", 7.f), 0.f);
  EXPECT_EQ(s.GetString("GemCount", "fallback"), "");

  // Missing: the fallback, and reading does not create the key.
  EXPECT_EQ(s.GetInt("CurrentGameLevel", 1), 1);
  EXPECT_EQ(s.GetFloat("missing", -1.f), -1.f);
  EXPECT_EQ(s.GetString("missing", "def"), "def");
  EXPECT_FALSE(s.HasKey("CurrentGameLevel"));
  EXPECT_FALSE(s.Kind("CurrentGameLevel").has_value());

  // Writing another kind replaces the entry.
  s.SetString("GemCount", "many");
  EXPECT_EQ(s.Kind("GemCount"), PrefKind::String);
  // Neither the old number 300 nor the fallback 5 comes back: the entry is now a string, and a
  // string read as an int gives 0.
  EXPECT_EQ(s.GetInt("GemCount", 5), 0);

  // Keys come back sorted by byte value, not in the order they were set: "GemCount" leads because
  // capitals sort before small letters, and "name" comes before "rc_ts" although it was set later.
  EXPECT_EQ(s.Keys(), (std::vector<std::string>{"GemCount", "name", "rc_ts"}));
}

TEST(PrefStoreMemory, DeleteKeyAndDeleteAll) {
  PrefStore s;
  s.SetInt("a", 1);
  s.SetInt("b", 2);
  s.DeleteKey("a");
  // Deleting a key that does not exist is allowed and leaves the other entries alone.
  s.DeleteKey("never-there");
  EXPECT_FALSE(s.HasKey("a"));
  EXPECT_EQ(s.GetInt("a", -1), -1);
  EXPECT_TRUE(s.HasKey("b"));
  s.DeleteAll();
  EXPECT_FALSE(s.HasKey("b"));
  EXPECT_TRUE(s.Keys().empty());
  EXPECT_TRUE(s.Save());  // memory only: nothing to write, nothing fails
  EXPECT_FALSE(s.dirty());
}

TEST(PrefStoreMemory, IntExtremes) {
  PrefStore s;
  // Both ends of the 32-bit range must be kept exactly. The damaged-file cases further down hold
  // the first value beyond each end.
  s.SetInt("min", std::numeric_limits<std::int32_t>::min());
  s.SetInt("max", std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(s.GetInt("min"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(s.GetInt("max"), std::numeric_limits<std::int32_t>::max());
}

TEST(PrefStoreFolder, DefaultFolderFollowsXdgThenHome) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  // The values are copied because later setenv calls may invalidate the pointers that getenv
  // returned. The checks use EXPECT, not ASSERT, so a failed one still goes on to the restore at
  // the end.
  const std::string keepXdg = oldXdg ? oldXdg : "", keepHome = oldHome ? oldHome : "";
  ::setenv("HOME", "/home/player", 1);
  ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
  EXPECT_EQ(PrefStore::DefaultFolder(), std::filesystem::path("/data/xdg/vexa"));
  ::setenv("XDG_DATA_HOME", "", 1);
  EXPECT_EQ(PrefStore::DefaultFolder(), std::filesystem::path("/home/player/.local/share/vexa"));
  ::setenv("XDG_DATA_HOME", "relative/dir", 1);  // ignored: only absolute paths count
  EXPECT_EQ(PrefStore::DefaultFolder(), std::filesystem::path("/home/player/.local/share/vexa"));
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(PrefStore::DefaultFolder(), std::filesystem::path("/home/player/.local/share/vexa"));
  // The variable is unset at this point, so nothing needs undoing if it was not set before. HOME
  // still holds the test's value and has to be either restored or removed.
  if (oldXdg) ::setenv("XDG_DATA_HOME", keepXdg.c_str(), 1);
  if (oldHome)
    ::setenv("HOME", keepHome.c_str(), 1);
  else
    ::unsetenv("HOME");
}

TEST(PrefStoreDisk, CreatesMissingFolderAndReloads) {
  ScratchFolder dir;
  // Two levels are missing, so the constructor has to create parents as well; the folder is
  // checked before anything has been saved.
  const auto folder = dir.path() / "deep" / "vexa";
  {
    PrefStore s(folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    s.SetInt("GemCount", 450);
    s.SetFloat("rc_ts", 1.2f);
    s.SetString("lastGivenGiftDate", "2026-01-01 10:00:00");
    EXPECT_TRUE(s.dirty());
    EXPECT_TRUE(s.Save());
    EXPECT_FALSE(s.dirty());
  }
  PrefStore back(folder);
  EXPECT_EQ(back.GetInt("GemCount"), 450);
  EXPECT_EQ(back.GetFloat("rc_ts"), 1.2f);
  EXPECT_EQ(back.GetString("lastGivenGiftDate"), "2026-01-01 10:00:00");
  EXPECT_EQ(back.Kind("rc_ts"), PrefKind::Float);
  // Loading fills the entries without counting as a change, so a store that was only read has
  // nothing to save.
  EXPECT_FALSE(back.dirty());
  EXPECT_FALSE(back.setAsidePath().has_value());
  // Only the file itself is left: no temporary or set-aside files.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
            1);
}

TEST(PrefStoreDisk, FileIsReadableJsonWithKindsAndShortFloats) {
  ScratchFolder dir;
  {
    PrefStore s(dir.path());
    s.SetInt("GemCount", 300);
    s.SetFloat("rc_ts", 1.2f);
    s.SetString("adsDisabled", "False");
    s.Save();
  }
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"prefs.json"});
  const auto doc = nlohmann::json::parse(ReadAll(dir.path() / "prefs.json"));
  // nlohmann::json turns a braced list of pairs that start with a string into an object, so this
  // compares with {"kind":"int","value":300}, and an extra field would fail.
  EXPECT_EQ(doc["entries"]["GemCount"], (nlohmann::json{{"kind", "int"}, {"value", 300}}));
  EXPECT_EQ(doc["entries"]["adsDisabled"]["kind"], "string");
  EXPECT_EQ(doc["entries"]["rc_ts"]["kind"], "float");
  // Written as 1.2, not as the double nearest the float.
  EXPECT_NE(ReadAll(dir.path() / "prefs.json").find("1.2\n"), std::string::npos);
}

TEST(PrefStoreDisk, DeletesReachTheFile) {
  ScratchFolder dir;
  {
    PrefStore s(dir.path());
    s.SetInt("a", 1);
    s.SetInt("b", 2);
    // The first save puts both keys in the file, so the second has to take "a" out of an existing
    // profile and not merely leave it unwritten.
    s.Save();
    s.DeleteKey("a");
    s.Save();
  }
  {
    PrefStore s(dir.path());
    EXPECT_FALSE(s.HasKey("a"));
    EXPECT_TRUE(s.HasKey("b"));
    s.DeleteAll();
    s.Save();
  }
  PrefStore s(dir.path());
  EXPECT_TRUE(s.Keys().empty());
}

TEST(PrefStoreDisk, FloatsRoundTripBitForBit) {
  // The list covers both zeros, the smallest and largest magnitudes, a denormal, the float next
  // above 1, and the infinities, which JSON numbers cannot express. 16777217 is 2^24 + 1, which a
  // float cannot hold, so it is already 16777216 here.
  std::vector<float> values = {0.f,
                               -0.f,
                               0.1f,
                               1.2f,
                               0.95f,
                               0.05f,
                               3.14159265f,
                               16777217.f,
                               std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::lowest(),
                               std::numeric_limits<float>::epsilon(),
                               std::nextafter(1.f, 2.f),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};
  // The fixed seed gives the same values on each run. Random 32-bit patterns reach exponents that
  // a hand-made list would miss.
  vx::Random rng(99);
  while (values.size() < 5000) {
    const float f = std::bit_cast<float>(rng.NextU32());
    // NaN is left out because the loop below compares bits, while for NaN the test asks only that
    // it is still NaN after loading. It gets its own key and an isnan check.
    if (!std::isnan(f)) values.push_back(f);
  }
  ScratchFolder dir;
  {
    PrefStore s(dir.path());
    for (std::size_t i = 0; i < values.size(); ++i) s.SetFloat(FloatKey(i), values[i]);
    s.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(s.Save());
  }
  PrefStore back(dir.path());
  // One entry the reader refuses sends the whole file aside, so this check comes first; otherwise
  // the failure would appear as a wrong value at index 0.
  ASSERT_FALSE(back.setAsidePath().has_value());
  // The fallback is 42 because the values start with 0: a lost first entry read with a fallback of
  // 0 would look correct.
  for (std::size_t i = 0; i < values.size(); ++i)
    ASSERT_EQ(Bits(back.GetFloat(FloatKey(i), 42.f)), Bits(values[i])) << "value " << values[i];
  EXPECT_TRUE(std::isnan(back.GetFloat("nan")));
}

TEST(PrefStoreDisk, ArbitraryTextInKeysAndValues) {
  // The explicit lengths keep the embedded NULs, where a plain literal would end at the first one:
  // "nul", the NUL and "inside" make 3 + 1 + 6 = 10 bytes.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "empty key"},
      {"ключ", "значение"},
      {"emoji \xF0\x9F\x8E\xAE", "\xF0\x9F\x92\x8E x3"},
      {"quotes \" and \\ backslash", "line\nbreak\ttab"},
      {std::string("nul\0inside", 10), std::string("a\0b", 3)},
      {"charCostumeStatus22", "True"},
  };
  ScratchFolder dir;
  {
    PrefStore s(dir.path());
    for (const auto& [k, v] : cases) s.SetString(k, v);
    ASSERT_TRUE(s.Save());
  }
  PrefStore back(dir.path());
  // Two keys that became equal on the way, for example by being cut short, would lower this count.
  EXPECT_EQ(back.Keys().size(), cases.size());
  for (const auto& [k, v] : cases) EXPECT_EQ(back.GetString(k, "missing"), v);
}

TEST(PrefStoreDisk, TextThatIsNotUtf8DoesNotStopTheSave) {
  ScratchFolder dir;
  LogCatcher log;
  {
    PrefStore s(dir.path());
    s.SetInt("GemCount", 12);
    // The bytes 0xFF and 0xFE never occur in valid UTF-8, and the JSON library by default throws
    // when asked to write such text. One bad string must not cost the player the other entries.
    s.SetString("bad", "\xff\xfe");
    EXPECT_TRUE(s.Save());
  }
  PrefStore back(dir.path());
  EXPECT_EQ(back.GetInt("GemCount"), 12);
  // Only the key is promised to survive; the test makes no claim about the text that comes back.
  EXPECT_TRUE(back.HasKey("bad"));
  // The catcher spans both the save and the reload, so the two together may log just one line.
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST(PrefStoreDisk, UnchangedWritesDoNotMarkDirty) {
  ScratchFolder dir;
  PrefStore s(dir.path());
  s.SetInt("a", 1);
  // NaN is not equal to itself, so a plain == between old and new value would mark the store dirty
  // each time NaN is written again.
  s.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  s.Save();
  s.SetInt("a", 1);
  s.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  EXPECT_FALSE(s.dirty());
  s.SetFloat("a", 1.f);  // same number, other kind: a change
  EXPECT_TRUE(s.dirty());
}

// The store is a temporary that dies at the end of its statement with no Save or Tick, which
// leaves the destructor as the only thing that can write the 9.
TEST(PrefStoreDisk, DestructorSavesPendingChanges) {
  ScratchFolder dir;
  { PrefStore(dir.path()).SetInt("GemCount", 9); }
  EXPECT_EQ(PrefStore(dir.path()).GetInt("GemCount"), 9);
}

TEST(PrefStoreDisk, LeftoverTemporaryFileIsIgnoredAndCleared) {
  ScratchFolder dir;
  {
    PrefStore s(dir.path());
    s.SetInt("GemCount", 5);
    s.Save();
  }
  // This imitates a save cut off midway: the temporary holds half a document while prefs.json is
  // still whole.
  WriteAll(dir.path() / "prefs.json.tmp", "{\"format\":1,\"entr");
  PrefStore s(dir.path());
  EXPECT_EQ(s.GetInt("GemCount"), 5);
  // The leftover is already gone although this store has not saved anything; opening the profile
  // is enough to clear it.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"prefs.json"});
}

// ---- damaged files ----

struct DamagedCase {
  // Becomes the last part of the test's name, so it must be unique and use only letters, digits
  // and underscores, as GoogleTest requires.
  const char* what;
  // A std::string and not a char pointer, because the "binary" case begins with a NUL byte.
  std::string bytes;
};

class PrefStoreDamaged : public ::testing::TestWithParam<DamagedCase> {};

// Runs once for each entry in the list below. The damaged file must be moved away before the first
// save, so that the new profile goes to a free name and the old bytes can still be recovered.
TEST_P(PrefStoreDamaged, IsSetAsideLoggedOnceAndNeverOverwritten) {
  ScratchFolder dir;
  const auto file = dir.path() / "prefs.json";
  WriteAll(file, GetParam().bytes);
  // The set-aside name contains the time, so a fixed clock makes it predictable: 2026-03-04
  // 05:06:07 becomes 20260304T050607Z.
  auto clock = std::make_shared<vx::VirtualClock>(vx::MakeDateTime(2026, 3, 4, 5, 6, 7));
  LogCatcher log;
  {
    PrefStore s(dir.path(), {nullptr, clock});
    EXPECT_TRUE(s.Keys().empty());
    EXPECT_EQ(s.GetInt("GemCount", 300), 300);  // defaults, as on a fresh install
    ASSERT_TRUE(s.setAsidePath().has_value());
    EXPECT_EQ(s.setAsidePath()->filename(), "prefs.json.damaged-20260304T050607Z");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("damaged"), std::string::npos);
    EXPECT_NE(log.lines[0].find("prefs.json.damaged-20260304T050607Z"), std::string::npos);
    // The damaged file was moved, not copied, so the save below creates prefs.json anew.
    EXPECT_FALSE(std::filesystem::exists(file));
    s.SetInt("GemCount", 310);
    ASSERT_TRUE(s.Save());
  }
  // Compared byte for byte, since the set-aside file must be exactly what was found.
  EXPECT_EQ(ReadAll(dir.path() / "prefs.json.damaged-20260304T050607Z"), GetParam().bytes);
  EXPECT_EQ(PrefStore(dir.path()).GetInt("GemCount"), 310);
}

// A valid profile. The "truncated" case cuts it in half, and the read-only test loads it whole.
const std::string kGood =
    R"({"format":1,"entries":{"GemCount":{"kind":"int","value":300},"rc_ts":{"kind":"float","value":1.2}}})";

// The cases go from text that is not JSON, through JSON of the wrong shape, to single bad entries.
// 2147483648 and -2147483649 are one step outside the 32-bit range, and 1e300 fits a double but
// not a float, whose largest value is about 3.4e38. In "good_then_bad" the entry "a" is fine, yet
// the test expects no keys at all: a profile is taken whole or not at all.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PrefStoreDamaged,
    ::testing::Values(
        DamagedCase{"empty", ""}, DamagedCase{"spaces", "  \n"},
        DamagedCase{"truncated", kGood.substr(0, kGood.size() / 2)}, DamagedCase{"not_json", "GemCount=300"},
        DamagedCase{"binary", std::string("\x00\xff\xfe\x01", 4)}, DamagedCase{"array", "[1,2,3]"},
        DamagedCase{"number", "42"}, DamagedCase{"no_entries", R"({"format":1})"},
        DamagedCase{"no_format", R"({"entries":{}})"},
        DamagedCase{"format_zero", R"({"format":0,"entries":{}})"},
        DamagedCase{"entries_array", R"({"format":1,"entries":[]})"},
        DamagedCase{"entry_bare_value", R"({"format":1,"entries":{"GemCount":300}})"},
        DamagedCase{"entry_no_value", R"({"format":1,"entries":{"GemCount":{"kind":"int"}}})"},
        DamagedCase{"unknown_kind", R"({"format":1,"entries":{"adsDisabled":{"kind":"bool","value":true}}})"},
        DamagedCase{"int_as_text", R"({"format":1,"entries":{"GemCount":{"kind":"int","value":"300"}}})"},
        DamagedCase{"int_fraction", R"({"format":1,"entries":{"GemCount":{"kind":"int","value":1.5}}})"},
        DamagedCase{"int_too_big",
                    R"({"format":1,"entries":{"GemCount":{"kind":"int","value":2147483648}}})"},
        DamagedCase{"int_too_small",
                    R"({"format":1,"entries":{"GemCount":{"kind":"int","value":-2147483649}}})"},
        DamagedCase{"float_as_text", R"({"format":1,"entries":{"rc_ts":{"kind":"float","value":"fast"}}})"},
        DamagedCase{"float_out_of_range",
                    R"({"format":1,"entries":{"rc_ts":{"kind":"float","value":1e300}}})"},
        DamagedCase{"string_as_number", R"({"format":1,"entries":{"name":{"kind":"string","value":5}}})"},
        DamagedCase{"good_then_bad",
                    R"({"format":1,"entries":{"a":{"kind":"int","value":1},"b":{"kind":"x","value":1}}})"}),
    [](const auto& info) { return std::string(info.param.what); });

// A later version's profile is not damage: it stays as it is and nothing is written over it.
TEST(PrefStoreNewerFormat, IsLeftUntouchedAndNeverOverwritten) {
  ScratchFolder dir;
  // Apart from its format number this is a well-formed profile, so 99 alone must be what keeps it
  // from being used.
  const std::string newer = R"({"format":99,"entries":{"GemCount":{"kind":"int","value":7}}})";
  WriteAll(dir.path() / "prefs.json", newer);
  LogCatcher log;
  {
    PrefStore s(dir.path());
    EXPECT_EQ(s.newerFormat(), 99);
    EXPECT_TRUE(s.damagedReason().empty());
    EXPECT_FALSE(s.setAsidePath());
    EXPECT_FALSE(s.writable());
    // The caller's 300 comes back and not the 7 in the file: entries of a newer format are not
    // taken over, even when they look familiar.
    EXPECT_EQ(s.GetInt("GemCount", 300), 300);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("newer"), std::string::npos) << log.lines[0];
    EXPECT_EQ(log.lines[0].find("damaged"), std::string::npos) << log.lines[0];
    s.SetInt("GemCount", 310);
    // The refusal is reported as a failed save, so the caller can tell that the 310 was not kept.
    EXPECT_FALSE(s.Save());
  }  // the destructor's save is refused too
  EXPECT_EQ(ReadAll(dir.path() / "prefs.json"), newer);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"prefs.json"});
}

// Looking at a profile changes nothing on disk, whatever state it is in.
TEST(PrefStoreReadOnly, CreatesMovesAndWritesNothing) {
  ScratchFolder dir;
  vx::PrefStoreOptions look;
  look.readOnly = true;
  {
    PrefStore s(dir.path() / "missing", look);
    // Leaves a change pending, so the destructor also has a reason to write, and it too must leave
    // the folder uncreated.
    s.SetInt("GemCount", 1);
    EXPECT_FALSE(s.Save());
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));

  WriteAll(dir.path() / "prefs.json", "{\"format\":1,\"entr");
  // A normal store clears this leftover when it opens the profile; a read-only one must leave it
  // in place.
  WriteAll(dir.path() / "prefs.json.tmp", "half a save");
  {
    PrefStore s(dir.path(), look);
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(s.damagedReason().rfind("not valid JSON: ", 0), 0u) << s.damagedReason();
    EXPECT_FALSE(s.setAsidePath());
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"prefs.json", "prefs.json.tmp"}));
  EXPECT_EQ(ReadAll(dir.path() / "prefs.json"), "{\"format\":1,\"entr");

  WriteAll(dir.path() / "prefs.json", kGood);
  // Read-only limits writing, not reading: a good profile still loads its values.
  EXPECT_EQ(PrefStore(dir.path(), look).GetInt("GemCount"), 300);
}

TEST(PrefStoreDamagedAgain, SecondSetAsideGetsItsOwnName) {
  ScratchFolder dir;
  // All three stores share one frozen clock, so their set-aside names would collide. The first
  // gets the plain name, and later ones get -1 and -2.
  auto clock = std::make_shared<vx::VirtualClock>(vx::MakeDateTime(2026, 3, 4, 5, 6, 7));
  WriteAll(dir.path() / "prefs.json", "first broken");
  { PrefStore s(dir.path(), {nullptr, clock}); }
  WriteAll(dir.path() / "prefs.json", "second broken");
  { PrefStore s(dir.path(), {nullptr, clock}); }
  WriteAll(dir.path() / "prefs.json", "third broken");
  {
    PrefStore s(dir.path(), {nullptr, clock});
    EXPECT_EQ(s.setAsidePath()->filename(), "prefs.json.damaged-20260304T050607Z-2");
  }
  // Each file still holds its own text, so no later move replaced an earlier one.
  EXPECT_EQ(ReadAll(dir.path() / "prefs.json.damaged-20260304T050607Z"), "first broken");
  EXPECT_EQ(ReadAll(dir.path() / "prefs.json.damaged-20260304T050607Z-1"), "second broken");
  EXPECT_EQ(ReadAll(dir.path() / "prefs.json.damaged-20260304T050607Z-2"), "third broken");
}

TEST(PrefStoreDamagedAgain, UnreadableFileIsSetAside) {
  // A folder where the file should be cannot be read as a file.
  ScratchFolder dir;
  std::filesystem::create_directory(dir.path() / "prefs.json");
  LogCatcher log;
  PrefStore s(dir.path());
  ASSERT_TRUE(s.setAsidePath().has_value());
  // The folder is moved as it is, not deleted, so whatever it might contain is kept.
  EXPECT_TRUE(std::filesystem::is_directory(*s.setAsidePath()));
  EXPECT_EQ(log.lines.size(), 1u);
  s.SetInt("GemCount", 1);
  EXPECT_TRUE(s.Save());
  EXPECT_EQ(PrefStore(dir.path()).GetInt("GemCount"), 1);
}

TEST(PrefStoreDamagedAgain, FileThatCannotBeMovedIsNeverOverwritten) {
  ScratchFolder dir;
  WriteAll(dir.path() / "prefs.json", "{broken");
  auto faulty = std::make_shared<vxtest::FaultyFileSystem>();
  faulty->armed = true;
  // Only renames fail, so moving the damaged file away is what breaks here, not reading it.
  faulty->only = "rename";
  faulty->failAt = 0;  // the set-aside at load time
  LogCatcher log;
  PrefStore s(dir.path(), {faulty, nullptr});
  EXPECT_FALSE(s.setAsidePath().has_value());
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(s.Keys().empty());
  s.SetInt("GemCount", 77);
  // Renames are counted from 0: number 0 was the constructor's attempt, and number 1 is the one
  // Save makes before it may write.
  faulty->failAt = 1;  // the next try to move it fails too
  // While the damaged file still holds the name, Save gives up instead of writing over it, and the
  // change stays pending for a later try.
  EXPECT_FALSE(s.Save());
  EXPECT_TRUE(s.dirty());
  EXPECT_EQ(ReadAll(dir.path() / "prefs.json"), "{broken");
  // Turns the fault off, so the same Save call now moves the damaged file first and then writes
  // the 77.
  faulty->failAt = -1;
  EXPECT_TRUE(s.Save());
  ASSERT_TRUE(s.setAsidePath().has_value());
  EXPECT_EQ(ReadAll(*s.setAsidePath()), "{broken");
  EXPECT_EQ(PrefStore(dir.path()).GetInt("GemCount"), 77);
}

// ---- when saves happen ----

TEST(PrefStoreTiming, SavesOneSecondAfterTheLastChange) {
  ScratchFolder dir;
  const auto file = dir.path() / "prefs.json";
  PrefStore s(dir.path());
  // The store knows the time only from Tick, so the test can step through seconds without
  // sleeping.
  s.Tick(10.0);
  s.SetInt("GemCount", 1);
  s.Tick(10.1);  // the change is seen here
  s.Tick(10.6);
  EXPECT_FALSE(std::filesystem::exists(file));
  s.SetInt("GemCount", 2);  // another change restarts the wait
  s.Tick(10.8);
  // The first change was seen at 10.1 and would have been due at 11.1. The second was seen at
  // 10.8, which moves the save to 11.8, so at 11.5 there must still be no file.
  s.Tick(11.5);
  EXPECT_FALSE(std::filesystem::exists(file));
  s.Tick(11.8);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(s.dirty());
  EXPECT_EQ(PrefStore(dir.path()).GetInt("GemCount"), 2);
}

TEST(PrefStoreTiming, FailedSavesRetryLessAndLessOftenAndKeepTheData) {
  ScratchFolder dir;
  auto faulty = std::make_shared<vxtest::FaultyFileSystem>();
  // The store is built before the faults are switched on, so only its saves can run into them.
  PrefStore s(dir.path(), {faulty, nullptr});
  faulty->armed = true;
  faulty->only = "create";
  faulty->failAt = 0;
  faulty->keepFailing = true;
  faulty->failure = std::make_error_code(std::errc::read_only_file_system);
  LogCatcher log;
  s.SetInt("GemCount", 5);
  std::vector<double> attempts;
  // Plays 20 seconds at 60 frames per second without waiting for real time.
  for (int frame = 0; frame <= 60 * 20; ++frame) {
    const double now = frame / 60.0;
    // Any new file system step during a Tick means the store tried to save in that frame, so the
    // step count shows when each attempt happened.
    const std::size_t before = faulty->steps.size();
    s.Tick(now);
    if (faulty->steps.size() != before) attempts.push_back(now);
  }
  // Three attempts give two gaps, the fewest that can be compared; with less, the loop below would
  // check nothing.
  ASSERT_GE(attempts.size(), 3u);
  EXPECT_NEAR(attempts[0], 1.0, 0.02);
  // Each gap must beat the one before by more than half a second: after a gap of 2 s, the next has
  // to be longer than 2.5 s.
  for (std::size_t i = 2; i < attempts.size(); ++i)
    EXPECT_GT(attempts[i] - attempts[i - 1], attempts[i - 1] - attempts[i - 2] + 0.5);
  EXPECT_EQ(log.lines.size(), attempts.size());  // one line per failed try, no more
  EXPECT_TRUE(s.dirty());
  EXPECT_EQ(s.GetInt("GemCount"), 5);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "prefs.json"));
  // Both settings are reset, so the explicit Save can succeed; it does not have to wait for the
  // next retry to fall due.
  faulty->keepFailing = false;
  faulty->failAt = -1;
  EXPECT_TRUE(s.Save());
  EXPECT_EQ(PrefStore(dir.path()).GetInt("GemCount"), 5);
}

TEST(PrefStoreTiming, SavesOnPauseAndQuit) {
  ScratchFolder dir;
  vx::Scene scene;
  PrefStore s(dir.path());
  s.Attach(scene);
  s.SetInt("GemCount", 1);
  scene.NotifyPause(false);  // coming back: nothing to do
  EXPECT_TRUE(s.dirty());
  // No Tick has run, so the pause itself must save at once; a paused game may never get another
  // frame.
  scene.NotifyPause(true);
  EXPECT_FALSE(s.dirty());
  // A second store reads the folder while the first is still alive, which shows that the value is
  // on disk and not just in memory.
  EXPECT_EQ(PrefStore(dir.path()).GetInt("GemCount"), 1);
  s.SetInt("GemCount", 2);
  scene.NotifyQuit();
  EXPECT_FALSE(s.dirty());
  EXPECT_EQ(PrefStore(dir.path()).GetInt("GemCount"), 2);
}

// A store that died before its scene leaves a listener behind: it must do nothing (the asan
// pass catches a touch of the dead store) and must not keep later stores from saving.
TEST(PrefStoreTiming, SceneMayOutliveTheStore) {
  ScratchFolder dir;
  vx::Scene scene;
  {
    PrefStore s(dir.path());
    // The scene keeps this listener after the block ends, while the store's destructor saves the 1
    // that is read back below.
    s.Attach(scene);
    s.SetInt("GemCount", 1);
  }
  EXPECT_EQ(PrefStore(dir.path()).GetInt("GemCount"), 1);
  PrefStore next(dir.path());
  next.Attach(scene);
  next.SetInt("GemCount", 2);
  // The scene still holds the dead store's listener alongside the new one's; the pause must pass
  // the first harmlessly and still make the second save.
  scene.NotifyPause(true);
  EXPECT_FALSE(next.dirty());
  EXPECT_EQ(PrefStore(dir.path()).GetInt("GemCount"), 2);
  next.SetInt("GemCount", 3);
  // Repeats the check for quitting, which must get past the stale listener in the same way.
  scene.NotifyQuit();
  EXPECT_EQ(PrefStore(dir.path()).GetInt("GemCount"), 3);
}

}  // namespace
