// Gems, purple boxes, the reward tally and upgrade purchases.
#include <gtest/gtest.h>

#include <climits>

#include "assets/GameApp.h"
#include "automation/ScriptRunner.h"
#include "platform/storage/PrefStore.h"
#include "screens/PanelManager.h"
#include "game/GameManager.h"
#include "progression/LevelManager.h"
#include "services/AdManager.h"

namespace vexa {
namespace {

// GoogleTest builds a new fixture for each test, so each starts from a fresh game: 300 gems, power
// and health at level 1, fire rate at level 3. app has to come first, because gm and lm are
// initialised from it in declaration order.
class Economy : public ::testing::Test {
 protected:
  GameApp app;
  GameManager& gm = app.game();
  LevelManager& lm = *gm.levelManager;
};

TEST_F(Economy, PriceTableAndShotInterval) {
  struct Row {
    int level;
    float power, fireRate, health, interval;
    int powerShown, fireRateShown, healthShown;
  };
  // Power and fire rate prices grow by 1.5 per level and health prices double: power at level 5
  // costs 200 * 1.5^4 = 1012.5. The interval follows 0.4 - 0.025 * level down to 0.15 at level 10;
  // level 12 would give 0.1 and is held at 0.15. Shown prices round up, not to the nearest: 506.25
  // becomes 507.
  const Row rows[] = {
      {1, 200.f, 100.f, 100.f, 0.375f, 200, 100, 100},
      {2, 300.f, 150.f, 200.f, 0.35f, 300, 150, 200},
      {3, 450.f, 225.f, 400.f, 0.325f, 450, 225, 400},
      {4, 675.f, 337.5f, 800.f, 0.3f, 675, 338, 800},
      {5, 1012.5f, 506.25f, 1600.f, 0.275f, 1013, 507, 1600},
      {10, 7688.672f, 3844.336f, 51200.f, 0.15f, 7689, 3845, 51200},
      {12, 17299.51f, 8649.756f, 204800.f, 0.15f, 17300, 8650, 204800},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    lm.SetPowerLevel(r.level);
    lm.SetFireRateLevel(r.level);
    lm.SetHealthLevel(r.level);
    EXPECT_FLOAT_EQ(lm.PowerLevelCost(), r.power);
    EXPECT_FLOAT_EQ(lm.FireRateLevelCost(), r.fireRate);
    EXPECT_FLOAT_EQ(lm.HealthLevelCost(), r.health);
    EXPECT_EQ(LevelManager::RoundedPrice(lm.PowerLevelCost()), r.powerShown);
    EXPECT_EQ(LevelManager::RoundedPrice(lm.FireRateLevelCost()), r.fireRateShown);
    EXPECT_EQ(LevelManager::RoundedPrice(lm.HealthLevelCost()), r.healthShown);
    EXPECT_FLOAT_EQ(lm.FireRateLevelInterval(), r.interval);
    EXPECT_FLOAT_EQ(lm.PowerLevelDamage(), static_cast<float>(r.level));
  }
  // Level 0 or below multiplies nothing.
  EXPECT_FLOAT_EQ(LevelManager::UpgradePrice(200.f, 1.5f, 0), 200.f);
}

TEST_F(Economy, FreshInstallPricesAndBuyingPowerThenHealth) {
  EXPECT_EQ(LevelManager::RoundedPrice(lm.PowerLevelCost()), 200);
  EXPECT_EQ(LevelManager::RoundedPrice(lm.HealthLevelCost()), 100);
  EXPECT_EQ(LevelManager::RoundedPrice(lm.FireRateLevelCost()), 225);
  EXPECT_FLOAT_EQ(lm.FireRateLevelInterval(), 0.325f);
  // The 300 starting gems pay for exactly these two upgrades: 300 - 200 leaves 100, the health
  // price at level 1.
  lm.UpgradePowerLevel();
  EXPECT_EQ(lm.GemCount(), 100);
  EXPECT_EQ(lm.PowerLevel(), 2);
  lm.UpgradeHealthLevel();
  EXPECT_EQ(lm.GemCount(), 0);
  EXPECT_EQ(lm.HealthLevel(), 2);
  EXPECT_EQ(gm.status, GameStatus::Waiting);
}

TEST_F(Economy, ShortOfGemsWithNoAdLoadedNothingHappens) {
  lm.SetGemCount(199);
  gm.Play();  // a reset would put the game back to Waiting; none must happen
  lm.UpgradePowerLevel();
  EXPECT_EQ(lm.GemCount(), 199);
  EXPECT_EQ(lm.PowerLevel(), 1);
  EXPECT_EQ(gm.adManager->activeIncentivizedType, static_cast<IncentivizedType>(0)) << "no video, no purpose";
  lm.SetGemCount(99);
  lm.UpgradeHealthLevel();
  EXPECT_EQ(lm.GemCount(), 99);
  EXPECT_EQ(lm.HealthLevel(), 1);
  EXPECT_EQ(gm.adManager->activeIncentivizedType, static_cast<IncentivizedType>(0));
  EXPECT_EQ(gm.status, GameStatus::Playing);
  // Two seconds of game time let a delayed purchase or reward show up before the values are
  // checked again.
  app.RunFor(2.0);
  EXPECT_EQ(lm.PowerLevel(), 1);
  EXPECT_EQ(lm.HealthLevel(), 1);
  EXPECT_EQ(lm.GemCount(), 99);
}

TEST_F(Economy, FireRateUpgradeNeedsPowerAboveOneAndEnoughGems) {
  lm.SetGemCount(1000);
  lm.UpgradeFireRateLevel();
  EXPECT_EQ(lm.FireRateLevel(), 3) << "power level 1 blocks it";
  EXPECT_EQ(lm.GemCount(), 1000);

  lm.SetPowerLevel(2);
  lm.SetGemCount(0);
  lm.UpgradeFireRateLevel();
  EXPECT_EQ(lm.FireRateLevel(), 3) << "no charge below the price: the balance never goes negative";
  EXPECT_EQ(lm.GemCount(), 0);

  // 224 and 225 sit on either side of the boundary: the level 3 price is 100 * 1.5^2 = 225, and a
  // balance equal to it is enough.
  lm.SetGemCount(224);
  lm.UpgradeFireRateLevel();
  EXPECT_EQ(lm.GemCount(), 224);
  lm.SetGemCount(225);
  lm.UpgradeFireRateLevel();
  EXPECT_EQ(lm.GemCount(), 0);
  EXPECT_EQ(lm.FireRateLevel(), 4);
  lm.SetGemCount(338);
  lm.UpgradeFireRateLevel();  // 337.5 is charged as 338
  EXPECT_EQ(lm.GemCount(), 0);
  EXPECT_EQ(lm.FireRateLevel(), 5);
}

TEST_F(Economy, FireRateStopsSellingOnceTheShotIntervalIsAtItsFloor) {
  lm.SetPowerLevel(2);
  // Level 9 is the last one above the floor: its interval is 0.4 - 0.225 = 0.175, and one more
  // level reaches 0.15.
  lm.SetFireRateLevel(9);
  lm.SetGemCount(100000);
  ASSERT_FALSE(lm.FireRateLevelMaxed());
  const float before = lm.FireRateLevelInterval();
  lm.UpgradeFireRateLevel();
  EXPECT_EQ(lm.FireRateLevel(), 10);
  EXPECT_LT(lm.FireRateLevelInterval(), before) << "the last paid level still shortens the interval";
  EXPECT_FLOAT_EQ(lm.FireRateLevelInterval(), 0.15f);
  EXPECT_TRUE(lm.FireRateLevelMaxed());

  // The purchase took 2563 gems (100 * 1.5^8, rounded up), which leaves 97437 against a next price
  // of 3845. A refusal now comes from the floor, not from a lack of gems.
  const int gems = lm.GemCount();
  lm.UpgradeFireRateLevel();
  EXPECT_EQ(lm.FireRateLevel(), 10) << "no level bought past the floor";
  EXPECT_EQ(lm.GemCount(), gems) << "nothing charged past the floor";

  // A profile already past the floor (bought before this rule) stays maxed.
  for (int level : {11, 40, 1000}) {  // 1000: the highest level a profile is read with
    SCOPED_TRACE(level);
    lm.SetFireRateLevel(level);
    EXPECT_TRUE(lm.FireRateLevelMaxed());
    lm.UpgradeFireRateLevel();
    EXPECT_EQ(lm.FireRateLevel(), level);
    EXPECT_EQ(lm.GemCount(), gems);
  }
}

TEST_F(Economy, RewardsByKindWithTheLevelMultiplier) {
  // At level 1 this kind pays 3 gems apiece: 12 * 3 = 36. They wait in the tally until TakeGems
  // adds them to the balance, here tripled to 108, and empties the tally so that they are not paid
  // twice.
  lm.CollectGems(EarnedType::Police, 12);
  EXPECT_FLOAT_EQ(lm.CollectedGemCount, 36.f);
  EXPECT_EQ(lm.policeEarnedCount, 12);
  lm.TakeGems(3);
  EXPECT_EQ(lm.GemCount(), 300 + 108);
  EXPECT_FLOAT_EQ(lm.CollectedGemCount, 0.f);
  EXPECT_EQ(lm.policeEarnedCount, 0);

  lm.SetCurrentGameLevel(11);  // multiplier 1.5
  // Before the multiplier an enemy is worth 5 gems, a bin 2 and a box 1, which gives 7.5, 3 and
  // 1.5. The 7 passed here changes neither the count nor the amount.
  lm.CollectGems(EarnedType::Enemy, 7);
  EXPECT_EQ(lm.enemyEarnedCount, 1) << "count is ignored for all but runners";
  EXPECT_FLOAT_EQ(lm.CollectedGemCount, 7.5f);
  lm.CollectGems(EarnedType::Bin);
  lm.CollectGems(EarnedType::Box);
  EXPECT_FLOAT_EQ(lm.CollectedGemCount, 7.5f + 3.f + 1.5f);
  // Purple boxes have a tally of their own. The level multiplier does apply to them at collection,
  // so one box counts as 1.5.
  lm.CollectGems(EarnedType::PurpleBox);
  EXPECT_FLOAT_EQ(lm.CollectedPurpleBoxCount, 1.5f);
  EXPECT_EQ(lm.binEarnedCount, 1);
  EXPECT_EQ(lm.boxEarnedCount, 1);
  EXPECT_EQ(lm.purpleBoxEarnedCount, 1);
  lm.CollectGems(static_cast<EarnedType>(9));
  EXPECT_FLOAT_EQ(lm.CollectedGemCount, 12.f);
}

TEST_F(Economy, TakingGemsTruncatesAndNeverMultipliesPurpleBoxes) {
  lm.SetGemCount(0);
  lm.CollectedGemCount = 10.9f;
  lm.CollectedPurpleBoxCount = 0.99f;
  lm.TakeGems(1);
  EXPECT_EQ(lm.GemCount(), 10);
  EXPECT_EQ(lm.PurpleBoxCount(), 0);
  lm.CollectedPurpleBoxCount = 2.5f;
  // The factor of 3 is for gems alone: 2.5 purple boxes pay 2, where multiplying first would pay
  // 7.
  lm.TakeGems(3);
  EXPECT_EQ(lm.PurpleBoxCount(), 2);
  // A balance near the top of the range saturates instead of wrapping.
  lm.SetGemCount(2147483000);
  // 3 * 5000 is 15000, but there is room for just 647 more gems below 2147483647.
  lm.CollectedGemCount = 5000.f;
  lm.TakeGems(3);
  EXPECT_EQ(lm.GemCount(), 2147483647);
}

TEST_F(Economy, ResetSceneClearsTheTally) {
  lm.CollectGems(EarnedType::Bin);
  lm.CollectGems(EarnedType::PurpleBox);
  gm.ResetScene();
  EXPECT_FLOAT_EQ(lm.CollectedGemCount, 0.f);
  EXPECT_FLOAT_EQ(lm.CollectedPurpleBoxCount, 0.f);
  EXPECT_EQ(lm.binEarnedCount + lm.purpleBoxEarnedCount, 0);
}

// Played through the home screen as a finger would: the last level below the cap is bought, then
// the button at the cap shows MAX and a press on it takes nothing, however many gems there are.
TEST(CappedUpgrades, AtTheCapTheButtonShowsMaxAndAPressChargesNothing) {
  using nlohmann::json;
  struct Case {
    const char* key;
    int cap;
    const char* button;
  };
  // The two caps differ, so the code below uses cap == 300 to tell the health case from the power
  // case.
  for (const Case& c : {Case{"HealthLevel", 300, "HealthButton"}, Case{"PowerLevel", 1000, "PowerButton"}}) {
    SCOPED_TRACE(c.key);
    bot::Session session;
    ScriptRunner run(session);
    auto send = [&](const json& cmd) { return run.HandleLine(cmd.dump()); };
    send({{"cmd", "set_pref"}, {"key", c.key}, {"value", c.cap - 1}});
    send({{"cmd", "set_pref"}, {"key", "GemCount"}, {"value", INT_MAX}});
    send({{"cmd", "reset"}});
    const json before = send({{"cmd", "widgets"}});
    ASSERT_TRUE(before["at"].contains(c.button)) << before.dump();
    // The position is kept because the button leaves the widget list at the cap, so its place
    // can't be looked up afterwards.
    const json at = before["at"][c.button];
    ASSERT_EQ(send({{"cmd", "press_widget"}, {"name", c.button}})["ok"], true);
    EXPECT_EQ(send({{"cmd", "get_pref"}, {"key", c.key}})["value"], c.cap);

    // The purchase spent gems, so the balance is filled again; otherwise a refusal at the cap
    // could be due to the price.
    send({{"cmd", "set_pref"}, {"key", "GemCount"}, {"value", INT_MAX}});
    send({{"cmd", "reset"}});
    EXPECT_FALSE(send({{"cmd", "widgets"}})["at"].contains(c.button));
    PanelManager& pm = *session.game().panelManager;
    const vx::Label* cost = c.cap == 300 ? pm.healthButtonUpgradeCostText : pm.powerButtonUpgradeCostText;
    ASSERT_TRUE(cost);
    EXPECT_EQ(cost->textId, PanelManager::kMaxedId);
    // A raw touch at the remembered position: one frame with the finger down, then two after
    // lifting it, so that a click has had time to act before the values are read.
    send({{"cmd", "press"}, {"x", at[0]}, {"y", at[1]}});
    send({{"cmd", "step"}, {"frames", 1}});
    send({{"cmd", "release"}});
    send({{"cmd", "step"}, {"frames", 2}});
    EXPECT_EQ(send({{"cmd", "get_pref"}, {"key", c.key}})["value"], c.cap);
    EXPECT_EQ(send({{"cmd", "get_pref"}, {"key", "GemCount"}})["value"], INT_MAX);

    // Nor does a video's reward raise it past the cap, or the level manager sell it when asked directly.
    LevelManager& lm = *session.game().levelManager;
    // The active type tells GiveReward which upgrade to grant, so it is set by hand in place of
    // watching a video.
    session.game().adManager->activeIncentivizedType =
        c.cap == 300 ? IncentivizedType::UpgradeHealth : IncentivizedType::UpgradeDamage;
    session.game().adManager->GiveReward();
    // The purchase is called without the button, so the cap has to hold in LevelManager itself and
    // not just on the screen.
    if (c.cap == 300)
      lm.UpgradeHealthLevel();
    else
      lm.UpgradePowerLevel();
    EXPECT_EQ(session.app().prefs().GetInt(c.key), c.cap);
    EXPECT_EQ(lm.GemCount(), INT_MAX);
  }
}

}  // namespace
}  // namespace vexa
