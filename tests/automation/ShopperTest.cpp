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
  const bot::ShopVisit v = bot::Shopper(h.s, *bot::PolicyNamed("player")).Visit();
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
  const bot::ShopVisit v = bot::Shopper(h.s, *bot::PolicyNamed("player")).Visit();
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
  const bot::ShopVisit early = bot::Shopper(h.s, *bot::PolicyNamed("player")).Visit();
  EXPECT_FALSE(early.giftOpened);
  GiftManager& gift = *h.s.game().giftManager;
  gift.SetLastGivenGiftDate(h.s.scene().clock().UtcNow() - std::chrono::seconds(301));
  h.s.Step(1.5);  // the home screen's refresh shows the gift button
  const int boxes = h.lm.PurpleBoxCount();
  const bot::ShopVisit v = bot::Shopper(h.s, *bot::PolicyNamed("player")).Visit();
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
  const bot::ShopVisit v = bot::Shopper(h.s, *bot::PolicyNamed("player")).Visit();
  EXPECT_EQ(v.error, "");
  EXPECT_EQ(v.freeUpgrades, 1);
  EXPECT_EQ(h.lm.PowerLevel() + h.lm.HealthLevel(), levels + 1);
  EXPECT_EQ(h.lm.GemCount(), 0);
  EXPECT_FALSE(h.s.AdShowing());
  EXPECT_EQ(h.s.game().status, GameStatus::Waiting);
}

TEST(Shopper, ShoppingAndWatchingAreSeparateSwitches) {
  // Level 5 with the ad network: the home screen offers 100 purple boxes for a video, and after
  // the 100-gem health upgrade the next one for a video. One video loads at a time.
  struct Case {
    bool shop, videos;
    int freeUpgrades, purpleVideos;
    bool bought;
  } cases[] = {
      {true, true, 1, 0, true},    // player: buys, then takes the free upgrade
      {true, false, 0, 0, true},   // --no-videos
      {false, true, 0, 1, false},  // --no-shop: everything affordable, so the video is the boxes'
      {false, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    Home h(5, true);
    h.lm.SetGemCount(250);
    h.s.Step(3.0);  // the rewarded video loads
    ASSERT_TRUE(h.s.FindButton("EarnPurpleBoxButton"));
    bot::Policy p = *bot::PolicyNamed("player");
    p.shop = c.shop;
    p.videos = c.videos;
    const int boxes = h.lm.PurpleBoxCount();
    const bot::ShopVisit v = bot::Shopper(h.s, p).Visit();
    const std::string what = p.Label();
    EXPECT_EQ(v.error, "") << what;
    EXPECT_EQ(v.freeUpgrades, c.freeUpgrades) << what;
    EXPECT_EQ(v.purpleBoxVideos, c.purpleVideos) << what;
    EXPECT_EQ(h.lm.PurpleBoxCount() - boxes, 100 * c.purpleVideos) << what;
    EXPECT_EQ(v.upgradesBought > 0, c.bought) << what;
    // Every video the visit watched was counted by its purpose.
    const auto& shown = h.s.adShows().rewarded;
    auto count = [&](const char* k) { return shown.count(k) ? shown.at(k) : 0; };
    EXPECT_EQ(count("purpleBoxes"), c.purpleVideos) << what;
    EXPECT_EQ(count("upgradeHealth") + count("upgradePower"), c.freeUpgrades) << what;
    EXPECT_EQ(h.s.game().status, GameStatus::Waiting) << what;
  }
  bot::Policy changed = *bot::PolicyNamed("player");
  changed.videos = false;
  EXPECT_EQ(changed.Label(), "player(no-videos)");
}

TEST(Shopper, TheWatchShareIsTheShareOfOffersTaken) {
  Home h;
  for (double share : {0.0, 0.3, 1.0}) {
    bot::Policy p = *bot::PolicyNamed("casual");
    p.watchShare = share;
    bot::Shopper shopper(h.s, p, 7);
    int watched = 0;
    for (int i = 0; i < 1000; ++i) watched += shopper.WantsVideo() ? 1 : 0;
    EXPECT_NEAR(watched / 1000.0, share, 0.05) << share;
  }
  bot::Policy off = *bot::PolicyNamed("player");
  off.videos = false;
  EXPECT_FALSE(bot::Shopper(h.s, off).WantsVideo());
}

TEST(Shopper, PolicyNoneTouchesNothing) {
  Home h;
  h.lm.SetGemCount(1000);
  h.lm.SetPurpleBoxCount(500);
  const bot::ShopVisit v = bot::Shopper(h.s, *bot::PolicyNamed("none")).Visit();
  EXPECT_EQ(v.upgradesBought + v.costumesUnlocked, 0);
  EXPECT_EQ(h.lm.GemCount(), 1000);
  EXPECT_EQ(h.lm.PurpleBoxCount(), 500);
}

}  // namespace
}  // namespace vexa::test
