// Remote and stored values a server, an old build or a person with an editor may hand the game:
// each reads back within its playable range, and the game still starts and can be won.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>

#include "automation/bot/Bot.h"
#include "automation/bot/Pilot.h"
#include "automation/bot/Session.h"
#include "crowd/Player.h"
#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/services/Analytics.h"
#include "platform/storage/PrefStore.h"
#include "progression/LevelManager.h"
#include "progression/StoredNumbers.h"
#include "screens/CostumeManager.h"
#include "screens/GiftManager.h"
#include "support/LogCatcher.h"
#include "support/ScratchFolder.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;

// The remote texts of the table: numbers the parser takes, and two it does not.
const char* const kHostileTexts[] = {"0", "-1", "2147483647", "-2147483648", "1e30", "-1e30", "1e-45", "nan", "inf", "lots"};

float Read(const LevelManager& lm, const TuningValue& v) {
  switch (static_cast<Tuning>(&v - kTuningTable.data())) {
#define VEXA_TUNING_READ(name, ...) \
  case Tuning::name: return static_cast<float>(lm.name());
    VEXA_TUNING_VALUES(VEXA_TUNING_READ)
#undef VEXA_TUNING_READ
  }
  return 0.f;
}

// A profile folder of its own, removed afterwards.
TEST(HostileTuning, EveryKeyReadsWithinItsRangeWhateverTheServerSends) {
  for (const TuningValue& v : kTuningTable) {
    for (const char* text : kHostileTexts) {
      SCOPED_TRACE(std::string(v.remoteKey) + " = " + text);
      vxtest::LogCatcher log;
      GameApp app;
      LevelManager& lm = *app.game().levelManager;
      app.analytics().SetRemoteConfig({{v.remoteKey, text}});
      app.Frame();
      const float got = Read(lm, v);
      EXPECT_TRUE(v.InRange(got)) << got;
      // Taken over as sent, or not stored at all.
      const double sent = v.isFloat ? std::strtof(text, nullptr) : std::trunc(std::strtod(text, nullptr));
      if (app.prefs().HasKey(v.prefKey)) EXPECT_FLOAT_EQ(got, static_cast<float>(sent));
      else EXPECT_FLOAT_EQ(got, v.defaultValue);
      EXPECT_GE(app.scene().time().timeScale, 0.25f);
      EXPECT_LE(app.scene().time().timeScale, 4.f);
    }
  }
}

TEST(HostileTuning, AStoredValueOutOfRangeReadsAsTheDefaultAndIsLoggedOnce) {
  for (const TuningValue& v : kTuningTable) {
    for (const double bad : {1e30, -1e30, 1e-45, static_cast<double>(v.highest) + 1.0, static_cast<double>(v.lowest) - 1.0,
                             std::numeric_limits<double>::quiet_NaN()}) {
      if (!v.isFloat && (std::isnan(bad) || std::fabs(bad) > INT_MAX || bad != std::trunc(bad))) continue;
      if (v.InRange(bad)) continue;  // 1e-45 is fine where 0 is
      SCOPED_TRACE(std::string(v.prefKey) + " = " + std::to_string(bad));
      vxtest::LogCatcher log;
      GameApp app;
      LevelManager& lm = *app.game().levelManager;
      if (v.isFloat) app.prefs().SetFloat(v.prefKey, static_cast<float>(bad));
      else app.prefs().SetInt(v.prefKey, static_cast<int>(bad));
      EXPECT_FLOAT_EQ(Read(lm, v), v.defaultValue);
      EXPECT_FLOAT_EQ(Read(lm, v), v.defaultValue);
      EXPECT_EQ(log.Count(std::string("stored ") + v.prefKey + " = "), 1);
    }
    // Text where a number belongs, or a number of the other kind, is no better.
    GameApp app;
    app.prefs().SetString(v.prefKey, "lots");
    EXPECT_TRUE(v.InRange(Read(*app.game().levelManager, v))) << v.prefKey;
  }
}

TEST(HostileTuning, TimeScaleStoredByAnOlderBuildDoesNotFreezeTheNextStart) {
  const vxtest::ScratchFolder dir("vexa-hostile");
  {
    vx::PrefStore store(dir.path());
    store.SetFloat("rc_ts", 1e-45f);
  }
  GameOptions o;
  o.dataDir = dir.path();
  GameApp app(o);
  EXPECT_FLOAT_EQ(app.scene().time().timeScale, 1.2f);
  const double before = app.scene().time().time;
  app.Frame();
  EXPECT_GT(app.scene().time().time, before);
}

TEST(HostileTuning, ADuplicateKeyWhoseLastValueIsTinyIsNotTakenOver) {
  const vxtest::ScratchFolder dir("vexa-hostile");
  std::ofstream(dir.path() / "tuning.json") << R"({"rc_ts": "1", "rc_msc": "4", "rc_ts": "1e-45"})";
  GameOptions o;
  o.dataDir = dir.path();
  GameApp app(o);
  app.Frame();
  EXPECT_EQ(app.game().levelManager->rc_msc(), 4);
  EXPECT_FALSE(app.prefs().HasKey("rc_ts"));
  EXPECT_FLOAT_EQ(app.scene().time().timeScale, 1.2f);
}

TEST(HostileStored, ProgressNumbersAreBroughtIntoWhatTheGameCanReach) {
  struct Case {
    StoredNumber n;
    int stored;
    int read;
  };
  const Case cases[] = {
      {stored::GemCount, -5, 0},
      {stored::GemCount, INT_MAX, INT_MAX},
      {stored::PurpleBoxCount, INT_MIN, 0},
      {stored::CurrentGameLevel, 0, 1},
      {stored::CurrentGameLevel, INT_MIN, 1},
      {stored::CurrentGameLevel, INT_MAX, kMaxLevel},
      {stored::PowerLevel, -3, 1},
      {stored::PowerLevel, INT_MAX, kMaxUpgradeLevel},
      {stored::FireRateLevel, 0, 1},
      {stored::HealthLevel, 2000, kCrowdCap},
      {stored::HealthLevel, INT_MAX, kCrowdCap},
      {stored::HealthLevel, 0, 1},
      {stored::CostumeID, 0, 1},
      {stored::CostumeID, 23, 1},
      {stored::CostumeID, 22, 22},
      {stored::givenGiftCount, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.n.key) + " = " + std::to_string(c.stored));
    vxtest::LogCatcher log;
    GameApp app;
    app.prefs().SetInt(c.n.key, c.stored);
    EXPECT_EQ(ReadStored(*app.game().dataManager, c.n), c.read);
    EXPECT_EQ(ReadStored(*app.game().dataManager, c.n), c.read);
    EXPECT_EQ(log.Count(std::string("stored ") + c.n.key + " = "), c.stored == c.read ? 0 : 1);
  }
}

TEST(HostileStored, CountersAtTheTopOfTheirRangeStayThere) {
  GameApp app;
  GameManager& gm = app.game();
  LevelManager& lm = *gm.levelManager;
  app.prefs().SetInt("givenGiftCount", INT_MAX);
  gm.giftManager->Show();  // counts one more showing
  EXPECT_EQ(gm.giftManager->givenGiftCount(), INT_MAX);
  lm.SetGemCount(INT_MAX);
  lm.CollectedGemCount = 1e30f;
  lm.TakeGems(3);
  EXPECT_EQ(lm.GemCount(), INT_MAX);
  // Prices of levels far past the last affordable one are out of reach, never free.
  lm.SetPowerLevel(kMaxUpgradeLevel);
  EXPECT_EQ(LevelManager::RoundedPrice(lm.PowerLevelCost()), INT_MAX);
}

// Plays levels with the steering bot until one is won (a lost level eases the next try).
bool BotWinsALevel(bot::Session& s, int tries = 3) {
  s.realTimeLimit = 60.0;  // a game whose clock stands still fails here instead of hanging
  auto b = bot::MakeBot("steer");
  bot::Pilot pilot(s, *b);
  for (int i = 0; i < tries; ++i) {
    const bot::LevelReport r = pilot.PlayLevel(300.0);
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_TRUE(r.finished) << r.ToJson().dump();
    if (!r.error.empty() || !r.finished) return false;
    if (r.won) return true;
  }
  return false;
}

TEST(HostilePlay, EveryTuningKeyHostileAtOnceTheBotStillWins) {
  // Remote: every key gets the same text on the first frame. Stored: the same number sits in the
  // profile before the game starts.
  for (const char* text : {"0", "-1", "1e30", "-1e30", "1e-45", "lots"}) {
    for (const bool remote : {true, false}) {
      SCOPED_TRACE(std::string(remote ? "remote " : "stored ") + text);
      const vxtest::ScratchFolder dir("vexa-hostile");
      std::map<std::string, std::string> config;
      {
        vx::PrefStore store(dir.path());
        store.SetInt("CurrentGameLevel", 2);
        for (const TuningValue& v : kTuningTable) {
          if (remote) {
            config[v.remoteKey] = text;
          } else if (v.isFloat) {
            store.SetFloat(v.prefKey, std::strtof(text, nullptr));
          } else {
            store.SetInt(v.prefKey, static_cast<int>(std::clamp(std::strtod(text, nullptr), -2e9, 2e9)));
          }
        }
      }
      GameOptions o;
      o.dataDir = dir.path();
      bot::Session s(o);
      if (remote) s.RemoteConfig(config);
      EXPECT_TRUE(BotWinsALevel(s));
    }
  }
}

TEST(HostilePlay, EveryStoredProgressNumberHostileTheGameStartsAndPlays) {
  for (const StoredNumber& n : stored::kAll) {
    for (const int bad : {0, -1, INT_MIN, INT_MAX}) {
      SCOPED_TRACE(std::string(n.key) + " = " + std::to_string(bad));
      const vxtest::ScratchFolder dir("vexa-hostile");
      {
        vx::PrefStore store(dir.path());
        store.SetInt(n.key, bad);
      }
      GameOptions o;
      o.dataDir = dir.path();
      bot::Session s(o);
      LevelManager& lm = *s.game().levelManager;
      if (std::string_view(n.key) == stored::CurrentGameLevel.key && bad == INT_MAX) {
        // The highest level is built and played to its end, won or not.
        ASSERT_EQ(lm.CurrentGameLevel(), kMaxLevel);
        auto b = bot::MakeBot("steer");
        bot::Pilot pilot(s, *b);
        const bot::LevelReport r = pilot.PlayLevel(300.0);
        EXPECT_TRUE(r.error.empty()) << r.error;
        EXPECT_TRUE(r.finished);
        continue;
      }
      EXPECT_TRUE(BotWinsALevel(s));
    }
  }
}

}  // namespace
}  // namespace vexa
