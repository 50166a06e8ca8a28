// Typed preference access: defaults, empty keys, and the text forms of booleans and date-times.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "assets/GameApp.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "platform/storage/PrefStore.h"
#include "progression/LevelManager.h"

namespace vexa {
namespace {

// The typed layer and the raw preferences beneath it are both references into app, so a test can
// write through one and check through the other. app must stay declared first, because members are
// initialised in declaration order and both references are taken from it.
class DataManagerTest : public ::testing::Test {
 protected:
  GameApp app;
  DataManager& data = *app.game().dataManager;
  vx::PrefStore& store = app.prefs();
};

TEST_F(DataManagerTest, FreshInstallReadsTheDefaultsAndCreatesNoKeys) {
  LevelManager& lm = *app.game().levelManager;
  // Empties the store after the app has started, so the getters below find nothing saved and fall
  // back to their defaults. The HasKey checks then confirm that reading a default does not save
  // it.
  store.DeleteAll();
  EXPECT_EQ(lm.GemCount(), 300);
  EXPECT_EQ(lm.CurrentGameLevel(), 1);
  EXPECT_EQ(lm.PowerLevel(), 1);
  EXPECT_EQ(lm.FireRateLevel(), 3);
  EXPECT_EQ(lm.HealthLevel(), 1);
  EXPECT_EQ(lm.PurpleBoxCount(), 0);
  EXPECT_EQ(data.GetInt("CurrentGameLevel", 1), 1);
  EXPECT_FALSE(data.HasKey("CurrentGameLevel"));
  EXPECT_FALSE(store.HasKey("GemCount"));
}

TEST_F(DataManagerTest, EmptyKeyIsNeverWrittenOrRead) {
  // The flag is compared with its earlier value, so the test holds whether or not starting the app
  // left unsaved changes.
  const auto before = store.dirty();
  data.SetInt("", 5);
  data.SetFloat("", 1.f);
  data.SetString("", "x");
  data.SetBool("", true);
  data.SetDate("", vx::MakeDateTime(2026, 1, 1));
  EXPECT_FALSE(store.HasKey(""));
  EXPECT_EQ(store.dirty(), before);
  EXPECT_EQ(data.GetInt("", 7), 7);
  EXPECT_FLOAT_EQ(data.GetFloat("", 2.5f), 2.5f);
  EXPECT_EQ(data.GetString("", "d"), "d");
  EXPECT_TRUE(data.GetBool("", true));
  EXPECT_FALSE(data.HasKey(""));
}

TEST_F(DataManagerTest, KeyOfAnotherKindReadsAsTheStoresZeroValueNotTheDefault) {
  // A key held as another kind counts as present, so the caller's default is not used: "hello"
  // read as an int gives 0, not 42.
  data.SetString("k", "hello");
  EXPECT_EQ(data.GetInt("k", 42), 0);
  EXPECT_FLOAT_EQ(data.GetFloat("k", 4.2f), 0.f);
  data.SetInt("n", 9);
  EXPECT_EQ(data.GetString("n", "dflt"), "");
}

TEST_F(DataManagerTest, BooleansAreStoredAsTrueFalseTextAndParsedLeniently) {
  data.SetBool("b", true);
  EXPECT_EQ(store.GetString("b"), "True");
  EXPECT_TRUE(data.GetBool("b", false));
  data.SetBool("b", false);
  EXPECT_EQ(store.GetString("b"), "False");
  EXPECT_FALSE(data.GetBool("b", true));

  struct Case {
    const char* text;
    bool defaultValue;
    bool expected;
  };
  // Outer whitespace and letter case are ignored, inner spaces are not, and unrecognised text
  // yields the default. That is why "1" appears twice: it reads as false with default false and as
  // true with default true.
  const Case cases[] = {
      {"true", false, true},    {"  TRUE \t", false, true}, {"tRuE", false, true}, {"FALSE", true, false},
      {" false\n", true, false}, {"1", false, false},       {"1", true, true},     {"yes", false, false},
      {"", true, true},          {"True!", false, false},   {"t rue", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    store.SetString("b", c.text);
    EXPECT_EQ(data.GetBool("b", c.defaultValue), c.expected);
    EXPECT_EQ(store.GetString("b"), c.text) << "a bad text stays until the key is written again";
  }
  store.SetInt("b", 1);
  EXPECT_TRUE(data.GetBool("b", true)) << "an int entry has no text to parse";
}

TEST_F(DataManagerTest, DateTimesRoundTripToTheSecond) {
  // The extra 535 ms show that the fraction is cut off, not rounded: 26.535 seconds is stored as
  // 26, where rounding would give 27.
  const vx::DateTime t = vx::MakeDateTime(2026, 3, 14, 15, 9, 26) + std::chrono::milliseconds(535);
  data.SetDate("d", t);
  EXPECT_EQ(store.GetString("d"), "2026-03-14 15:09:26");
  EXPECT_EQ(data.GetDate("d", vx::MinDateTime()), vx::MakeDateTime(2026, 3, 14, 15, 9, 26));

  const vx::DateTime fallback = vx::MakeDateTime(2000, 1, 1);
  for (const char* bad : {"", "yesterday", "2026-13-01 00:00:00", "14/03/2026 15:09:26", "2026-03-14"}) {
    SCOPED_TRACE(bad);
    store.SetString("d", bad);
    EXPECT_EQ(data.GetDate("d", fallback), fallback);
  }
  EXPECT_EQ(data.GetDate("missing", fallback), fallback);
}

// One game runs at a time in a process, so this one has no fixture.
TEST(DataManagerDisk, InstantWritesSaveAndOthersWaitForTheStore) {
  const auto dir = std::filesystem::temp_directory_path() / ("vexa-data-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  {
    GameOptions o;
    o.dataDir = dir;
    GameApp disk(o);
    DataManager& d = *disk.game().dataManager;
    d.SetInt("later", 1);
    d.SetBool("now", true, true);
    EXPECT_FALSE(disk.prefs().dirty()) << "an instant write saves everything pending";
    d.SetInt("later", 2);
    EXPECT_TRUE(disk.prefs().dirty());
    // A second store on the same directory sees what has been saved, not what the running app
    // holds in memory. It reads 1, saved along with the instant write, while the 2 set afterwards
    // is still pending.
    vx::PrefStore onDisk(dir);
    EXPECT_EQ(onDisk.GetInt("later"), 1);
    EXPECT_EQ(onDisk.GetString("now"), "True");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vexa
