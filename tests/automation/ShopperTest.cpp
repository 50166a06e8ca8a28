// The player policy on the home screen, pressing the real buttons: the cheapest upgrade first
// until none is affordable, costumes while purple boxes last, the gift when it is due.
#include <gtest/gtest.h>

#include "automation/bot/Session.h"
#include "automation/bot/Shopper.h"
#include "game/GameManager.h"
#include "progression/LevelManager.h"
#include "screens/CostumeManager.h"
#include "screens/GiftManager.h"
#include "screens/PanelManager.h"

namespace vexa::test {
namespace {

struct Home {
  bot::Session s;
  LevelManager& lm = *s.game().levelManager;
  Home() : s(GameOptions{}) {
    // Level 2's home screen, where the shop and the gift first show, with the upgrade buttons as
    // a level's end leaves them: showing their levels and prices.
    lm.SetCurrentGameLevel(2);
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
  // Health 100, power 200 (the first button on a tie), health 200, power 300; then 450 and 400
  // are more than the 200 left.
  EXPECT_EQ(v.upgradesBought, 4);
  EXPECT_EQ(h.lm.PowerLevel(), 3);
  EXPECT_EQ(h.lm.HealthLevel(), 3);
  EXPECT_EQ(h.lm.GemCount(), 200);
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
