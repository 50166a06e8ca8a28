// Remote updates of the tuning values through the analytics stand-in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "assets/GameApp.h"
#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/services/Analytics.h"
#include "platform/storage/PrefStore.h"
#include "progression/LevelManager.h"
#include "progression/ShippedTuning.h"
#include "progression/TuningTable.h"

namespace vexa {
namespace {

// The constructor body swaps the log sink after the members are built, so log holds no lines from
// the game's own start-up. The destructor puts the previous sink back before the members go, so
// nothing is written into a destroyed log. gm, lm and store refer into app and have to be declared
// after it.
class RemoteTuning : public ::testing::Test {
 protected:
  RemoteTuning() {
    previous_ = vx::SetLogSink([this](std::string_view l) { log.emplace_back(l); });
  }
  ~RemoteTuning() override { vx::SetLogSink(previous_); }

  // Publishes the configuration; the update reaches the game on the main thread, next frame.
  void Update(std::map<std::string, std::string> values) {
    app.analytics().SetRemoteConfig(std::move(values));
    app.Frame();
  }

  std::vector<std::string> log;
  vx::LogSink previous_;
  GameApp app;
  GameManager& gm = app.game();
  LevelManager& lm = *gm.levelManager;
  vx::PrefStore& store = app.prefs();
};

TEST_F(RemoteTuning, DefaultsUntilTheFirstUpdate) {
  EXPECT_EQ(lm.rc_fel(), 100);
  EXPECT_EQ(lm.rc_bmzc2l(), 15);
  EXPECT_EQ(lm.rc_bmyc3l(), 20);
  EXPECT_EQ(lm.rc_bwoel(), 0);
  EXPECT_EQ(lm.rc_binwoel(), 50);
  EXPECT_FLOAT_EQ(lm.rc_ts(), 1.2f);
  EXPECT_FLOAT_EQ(lm.rc_er(), 0.05f);
  EXPECT_FLOAT_EQ(lm.rc_sh(), 1.f);
  EXPECT_EQ(lm.rc_srp(), 2);
  EXPECT_EQ(lm.rc_fal(), 3);
  EXPECT_EQ(lm.rc_lm(), 3);
  EXPECT_FLOAT_EQ(lm.rc_bpir(), 1.f);
  EXPECT_FLOAT_EQ(lm.rc_ebprbpc(), 0.95f);
  EXPECT_EQ(lm.rc_msc(), 10);
  EXPECT_EQ(lm.rc_af(), 1);
  EXPECT_EQ(lm.rc_rle(), 1);
  EXPECT_EQ(lm.rc_ftl(), 8);
  EXPECT_EQ(lm.rc_fcl(), 2);
  EXPECT_EQ(gm.debug, "-");
  EXPECT_TRUE(lm.rcTestString.empty());
}

// Whole-number keys take a fraction towards zero, as the design says (2.7 is 2); the range is
// checked on the whole number that is stored.
TEST_F(RemoteTuning, WholeNumberKeysTruncateFractionsBeforeTheRangeCheck) {
  struct Case {
    const char* text;
    int stored;  // rc_msc afterwards; its range is 1..30, default 10
  };
  for (const Case& c : {Case{"4.000001", 4}, Case{"30.999", 30}, Case{"0.999", 10}, Case{"-0.5", 10},
                        Case{"1e1", 10}, Case{"1.5e1", 15}}) {
    // A refused value leaves the stored one in place, so the key is deleted to keep the previous
    // case from answering for this one. 0.999 and -0.5 become 0, which is below the range, and
    // read as the default 10; 30.999 becomes 30 and fits.
    store.DeleteKey("rc_msc");
    Update({{"rc_msc", c.text}});
    EXPECT_EQ(lm.rc_msc(), c.stored) << c.text;
  }
}

TEST_F(RemoteTuning, ValuesAreConvertedStoredAndTrailed) {
  Update({{"rc_msc", "2.7"}, {"rc_fel", "-1.5"}, {"rc_er", "0.08"}, {"rc_ts", "-"}, {"rc_sh", " 2 "}});
  EXPECT_EQ(lm.rc_msc(), 2);
  EXPECT_EQ(lm.rc_fel(), -1);
  EXPECT_FLOAT_EQ(lm.rc_er(), 0.08f);
  EXPECT_FLOAT_EQ(lm.rc_sh(), 2.f);
  EXPECT_FALSE(store.HasKey("rc_ts")) << "\"-\" means absent";
  EXPECT_FLOAT_EQ(app.scene().time().timeScale, 1.2f);
  EXPECT_EQ(store.Kind("rc_msc"), vx::PrefKind::Int);
  EXPECT_EQ(store.Kind("rc_er"), vx::PrefKind::Float);
  // Each value taken over adds its converted form and a plus sign, so 2.7 shows as 2 and the
  // skipped rc_ts leaves no trace.
  EXPECT_EQ(lm.rcTestString, "-1+0.08+2+2+");  // table order: rc_fel, rc_er, rc_sh, rc_msc
  EXPECT_EQ(gm.debug, "RemoteConfigs DONE!");

  // The earn ratio takes effect at the next collection: level 11 multiplies by 1.8.
  lm.SetCurrentGameLevel(11);
  // 1 + (11 - 1) * 0.08 = 1.8; the default ratio of 0.05 would give 1.5.
  lm.CollectGems(EarnedType::Box);
  EXPECT_FLOAT_EQ(lm.CollectedGemCount, 1.8f);
}

TEST_F(RemoteTuning, TheShippedConfigurationIsEveryDefaultExactly) {
  const auto shipped = ShippedTuning();
  EXPECT_EQ(shipped.size(), kTuningCount);
  Update(shipped);
  EXPECT_EQ(gm.debug, "RemoteConfigs DONE!");
  for (const TuningValue& v : kTuningTable) {
    SCOPED_TRACE(v.remoteKey);
    // The values sent equal the defaults, so what the game reads would look the same without the
    // update; the key's presence shows that it was stored.
    ASSERT_TRUE(store.HasKey(v.prefKey)) << "not taken over";
    const float stored = v.isFloat ? store.GetFloat(v.prefKey) : static_cast<float>(store.GetInt(v.prefKey));
    EXPECT_EQ(stored, v.defaultValue);
  }
}

// For this value the remote name and the stored name differ: rc_ebprbpc comes in, rc_bprbpc is
// written, and the getter reads the short one.
TEST_F(RemoteTuning, TheSharedBinKeyIsStoredUnderItsShortName) {
  Update({{"rc_ebprbpc", "0.5"}});
  EXPECT_TRUE(store.HasKey("rc_bprbpc"));
  EXPECT_FALSE(store.HasKey("rc_ebprbpc"));
  EXPECT_FLOAT_EQ(store.GetFloat("rc_bprbpc"), 0.5f);
  EXPECT_FLOAT_EQ(lm.rc_ebprbpc(), 0.5f);
}

TEST_F(RemoteTuning, AMalformedValueEndsTheUpdateButKeepsWhatCameBefore) {
  // Values are taken in table order and stored one at a time. rc_bpir fails after rc_fel and rc_lm
  // are already written, while rc_msc and rc_fcl are not reached although their texts are valid.
  Update({{"rc_fel", "5"}, {"rc_lm", "9"}, {"rc_bpir", "lots"}, {"rc_msc", "4"}, {"rc_fcl", "7"}});
  EXPECT_EQ(lm.rc_fel(), 5);
  EXPECT_EQ(lm.rc_lm(), 9);
  EXPECT_FALSE(store.HasKey("rc_bpir"));
  EXPECT_FALSE(store.HasKey("rc_msc"));
  EXPECT_FALSE(store.HasKey("rc_fcl"));
  // An update that breaks off does not get to the closing status, so debug is left at the starting
  // one.
  EXPECT_EQ(gm.debug, "RemoteConfigs Starting!");
  EXPECT_EQ(lm.rcTestString, "5+9+");
  const bool logged = std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.find("rc_bpir") != std::string::npos && l.find("not a number") != std::string::npos;
  });
  EXPECT_TRUE(logged);
  EXPECT_EQ(std::count(log.begin(), log.end(), "RemoteConfigs DONE!"), 0);

  // An int beyond 32 bits ends it the same way.
  Update({{"rc_srp", "3"}, {"rc_fal", "3000000000"}, {"rc_fcl", "1"}});
  EXPECT_EQ(lm.rc_srp(), 3);
  EXPECT_FALSE(store.HasKey("rc_fal"));
  EXPECT_FALSE(store.HasKey("rc_fcl"));
}

TEST_F(RemoteTuning, TimeScaleAppliesAtOnceAndAtTheNextStart) {
  Update({{"rc_ts", "1"}});
  EXPECT_FLOAT_EQ(app.scene().time().timeScale, 1.f);
  EXPECT_FLOAT_EQ(store.GetFloat("rc_ts"), 1.f);
  gm.Awake();  // start-up applies the stored value again
  EXPECT_FLOAT_EQ(app.scene().time().timeScale, 1.f);
}

TEST_F(RemoteTuning, AnUnusableTimeScaleIsTreatedAsAbsent) {
  // The accepted range is 0.25 to 4. A number outside it is skipped and the update runs on, unlike
  // text that is not a number, which ends it.
  for (const char* bad : {"0", "-2", "1e-45", "0.01", "0.2", "4.5", "100", "1e9"}) {
    SCOPED_TRACE(bad);
    Update({{"rc_ts", bad}, {"rc_er", "0.1"}, {"rc_msc", "6"}});
    EXPECT_FALSE(store.HasKey("rc_ts"));
    EXPECT_FLOAT_EQ(app.scene().time().timeScale, 1.2f);
    EXPECT_FLOAT_EQ(lm.rc_er(), 0.1f) << "the update goes on with the next value";
    EXPECT_EQ(lm.rc_msc(), 6);
    EXPECT_EQ(gm.debug, "RemoteConfigs DONE!");
    // Removed so that the next pass has to store it anew; a leftover 0.1 would satisfy the check
    // by itself.
    store.DeleteKey("rc_er");
  }
  // Both ends of the playable range are taken.
  Update({{"rc_ts", "4"}});
  EXPECT_FLOAT_EQ(app.scene().time().timeScale, 4.f);
  Update({{"rc_ts", "0.25"}});
  EXPECT_FLOAT_EQ(app.scene().time().timeScale, 0.25f);
}

TEST_F(RemoteTuning, ALaterUpdateWithoutAValueKeepsItAndTheTrailGrows) {
  Update({{"rc_msc", "6"}});
  // rc_msc is missing here, and missing means unchanged, not back to the default.
  Update({{"rc_fcl", "4"}});
  EXPECT_EQ(lm.rc_msc(), 6);
  EXPECT_EQ(lm.rc_fcl(), 4);
  EXPECT_EQ(lm.rcTestString, "6+4+");
}

TEST_F(RemoteTuning, TheUpdateArrivesOnTheMainThreadAtTheNextFrame) {
  app.analytics().SetRemoteConfig({{"rc_msc", "5"}});
  // Publishing alone stores nothing; the values wait for the next Frame().
  EXPECT_FALSE(store.HasKey("rc_msc"));
  app.Frame();
  EXPECT_EQ(lm.rc_msc(), 5);
}

TEST(RemoteTuningStartup, ConfigurationGivenAtStartIsTakenOverInTheFirstFrame) {
  const auto dir = std::filesystem::temp_directory_path() / ("vexa-remote-startup-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // rc_ts is a JSON number here and rc_msc a string; both forms are accepted.
  std::ofstream(dir / "remote.json") << R"({"rc_msc": "4", "rc_ts": 1.5})";
  GameOptions o;
  o.remoteConfig = dir / "remote.json";
  {
    // No Frame() call follows, so the values have to be in effect once the constructor returns.
    // The inner block ends the game before its folder is removed.
    GameApp app(o);
    EXPECT_EQ(app.game().levelManager->rc_msc(), 4);
    EXPECT_FLOAT_EQ(app.scene().time().timeScale, 1.5f);
    EXPECT_EQ(app.game().debug, "RemoteConfigs DONE!");
  }
  std::filesystem::remove_all(dir);
}

TEST(RemoteTuningParse, DecimalText) {
  EXPECT_EQ(ParseDecimal("2.7"), 2.7);
  EXPECT_EQ(ParseDecimal(" -1.5 "), -1.5);
  EXPECT_EQ(ParseDecimal("+3"), 3.0);
  EXPECT_EQ(ParseDecimal(".5"), 0.5);
  // The whole text has to be one plain decimal number. strtod would accept 0x10, nan and inf, and
  // would stop at the x in 2.7x and return 2.7; ParseDecimal refuses them all.
  for (const char* bad : {"", " ", "abc", "1,5", "2.7x", "0x10", "nan", "inf", "--1", "1 2"})
    EXPECT_FALSE(ParseDecimal(bad)) << bad;
}

}  // namespace
}  // namespace vexa
