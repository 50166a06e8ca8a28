// The player policy on the home screen, pressing the real buttons: the cheapest upgrade first
// until none is affordable, costumes while purple boxes last, the gift when it is due.
#include <gtest/gtest.h>

#include "automation/bot/Session.h"
#include "automation/bot/Shopper.h"
#include "game/GameManager.h"
#include "platform/services/AdSettings.h"
#include "progression/LevelManager.h"
#include "screens/CostumeManager.h"
#include "screens/GiftManager.h"
#include "screens/PanelManager.h"

namespace vexa::test {
namespace {

GameOptions WithAds(bool ads) {
  GameOptions o;
  if (ads) o.ads = vx::AdSettings{};
  return o;
}

struct Home {
  bot::Session s;
  LevelManager& lm = *s.game().levelManager;
  explicit Home(int level = 2, bool ads = false) : s(WithAds(ads)) {
    // A home screen from level 2 on, where the shop and the gift show, with the upgrade buttons as
    // a level's end leaves them: showing their levels and prices.
    lm.SetCurrentGameLevel(level);
    s.game().ResetScene();
    s.Frame();
    s.game().panelManager->RefreshUpgradePanel();
    s.Frame();
  }
};

TEST(Shopper, BuysTheCheapestUpgradeUntilNoneIsAffordable) {
  Home h;
  h.lm.SetGemCount(1000);
  h.s.Frame();
  const bot::ShopVisit v = bot::Shopper(h.s, bot::Policy::Player).Visit();
  EXPECT_EQ(v.error, "");
  // Health 100, power 200 (the first button on a tie; fire rate needs a power upgrade first),
  // health 200, fire rate 225; then power 300, health 400 and fire rate 338 are more than the
  // 275 left.
  EXPECT_EQ(v.upgradesBought, 4);
  EXPECT_EQ(h.lm.PowerLevel(), 2);
  EXPECT_EQ(h.lm.HealthLevel(), 3);
  EXPECT_EQ(h.lm.FireRateLevel(), 4);
  EXPECT_EQ(h.lm.GemCount(), 275);
  EXPECT_EQ(h.s.game().status, GameStatus::Waiting);  // still on the home screen, ready to start
}

TEST(Shopper, UnlocksCostumesWhilePurpleBoxesLastAndLeavesTheShop) {
  Home h;
  h.lm.SetPurpleBoxCount(2 * CostumeManager::costumePrice + 50);
  h.s.Frame();
  const bot::ShopVisit v = bot::Shopper(h.s, bot::Policy::Player).Visit();
  EXPECT_EQ(v.error, "");
  EXPECT_EQ(v.costumesUnlocked, 2);
  EXPECT_EQ(h.lm.PurpleBoxCount(), 50);
  CostumeManager& c = *h.s.game().costumeManager;
  EXPECT_TRUE(c.IsCostumeAvailable(2));
  EXPECT_TRUE(c.IsCostumeAvailable(3));
  EXPECT_FALSE(c.IsCostumeAvailable(4));
  EXPECT_TRUE(h.s.game().panelManager->HomePanel->activeInHierarchy());
}

TEST(Shopper, OpensTheGiftWhenItIsDueAndNotBefore) {
  Home h;
  const bot::ShopVisit early = bot::Shopper(h.s, bot::Policy::Player).Visit();
  EXPECT_FALSE(early.giftOpened);
  GiftManager& gift = *h.s.game().giftManager;
  gift.SetLastGivenGiftDate(h.s.scene().clock().UtcNow() - std::chrono::seconds(301));
  h.s.Step(1.5);  // the home screen's refresh shows the gift button
  const int boxes = h.lm.PurpleBoxCount();
  const bot::ShopVisit v = bot::Shopper(h.s, bot::Policy::Player).Visit();
  EXPECT_EQ(v.error, "");
  EXPECT_TRUE(v.giftOpened);
  // The gift pays 100 to 250 purple boxes, which the shop may spend at once.
  const int paid = h.lm.PurpleBoxCount() + v.costumesUnlocked * CostumeManager::costumePrice - boxes;
  EXPECT_GE(paid, 100);
  EXPECT_LE(paid, 250);
  EXPECT_TRUE(h.s.game().panelManager->HomePanel->activeInHierarchy());
  EXPECT_FALSE(h.s.FindButton("FreeGiftButton"));  // the next one is five minutes away
}

TEST(Shopper, TakesAFreeUpgradeWhenAVideoOffersOne) {
  Home h(5, true);
  h.lm.SetGemCount(0);
  h.s.Step(3.0);  // the rewarded video loads and the home screen offers it on an upgrade
  const int levels = h.lm.PowerLevel() + h.lm.HealthLevel();
  const bot::ShopVisit v = bot::Shopper(h.s, bot::Policy::Player).Visit();
  EXPECT_EQ(v.error, "");
  EXPECT_EQ(v.freeUpgrades, 1);
  EXPECT_EQ(h.lm.PowerLevel() + h.lm.HealthLevel(), levels + 1);
  EXPECT_EQ(h.lm.GemCount(), 0);
  EXPECT_FALSE(h.s.AdShowing());
  EXPECT_EQ(h.s.game().status, GameStatus::Waiting);
}

TEST(Shopper, PolicyNoneTouchesNothing) {
  Home h;
  h.lm.SetGemCount(1000);
  h.lm.SetPurpleBoxCount(500);
  const bot::ShopVisit v = bot::Shopper(h.s, bot::Policy::None).Visit();
  EXPECT_EQ(v.upgradesBought + v.costumesUnlocked, 0);
  EXPECT_EQ(h.lm.GemCount(), 1000);
  EXPECT_EQ(h.lm.PurpleBoxCount(), 500);
}

}  // namespace
}  // namespace vexa::test
