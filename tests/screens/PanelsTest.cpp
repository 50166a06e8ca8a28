// Home, shop and upgrade screens and the level bar.
#include <gtest/gtest.h>

#include "ScreensTestSupport.h"
#include "crowd/PlayerManager.h"
#include "platform/ui/Canvas.h"
#include "screens/CostumeManager.h"
#include "screens/GiftManager.h"

namespace vexa {
namespace {

using testing::Shown;

class Panels : public ::testing::Test, public testing::Game {};

TEST_F(Panels, StartsOnTheHomeScreenWithOnlyTheMasterPanelBeside) {
  EXPECT_TRUE(Shown(pm.HomePanel));
  EXPECT_TRUE(Shown(pm.MasterPanel));
  for (vx::GameObject* p : {pm.GameOverPanel, pm.UpgradePanel, pm.FadePanel, pm.ShopPanel, pm.GiftPanel})
    EXPECT_FALSE(Shown(p)) << p->name;
  EXPECT_EQ(pm.charButtonsList.size(), 22u);
  gm.Play();
  EXPECT_FALSE(Shown(pm.HomePanel));
  EXPECT_TRUE(Shown(pm.MasterPanel));
}

TEST_F(Panels, ShopAndGiftButtonsAppearFromLevelTwo) {
  pm.OpenHomePanel();
  EXPECT_FALSE(Shown(pm.shopButton));
  EXPECT_FALSE(Shown(pm.freeGiftButton));
  SetLevel(2);
  EXPECT_TRUE(Shown(pm.shopButton));
  EXPECT_TRUE(Shown(pm.freeGiftButton));
}

TEST_F(Panels, TappingTheShopButtonOpensTheShopOverTheRoad) {
  SetLevel(2);
  app.Frame();
  app.TapCanvas(pm.shopButton->rect().center());
  EXPECT_TRUE(Shown(pm.ShopPanel));
  EXPECT_TRUE(Shown(pm.FadePanel));
  EXPECT_FALSE(Shown(pm.MasterPanel));
  EXPECT_FALSE(Shown(pm.HomePanel));
  EXPECT_EQ(gm.status, GameStatus::Waiting) << "the button took the press, not the road";
  gm.ResetScene();
  EXPECT_TRUE(Shown(pm.MasterPanel));
}

TEST_F(Panels, ShopShowsEachCostumeByOwnershipAndBalance) {
  auto child = [](vx::Button* b, const char* name) { return &b->transform().Find(name)->gameObject(); };
  for (int boxes : {200, 199}) {
    SCOPED_TRACE(boxes);
    lm.SetPurpleBoxCount(boxes);
    pm.OpenShopPanel();
    EXPECT_EQ(pm.PurpleBoxCountText->text, std::to_string(boxes));
    vx::Button* locked = pm.charButtonsList[6];
    EXPECT_EQ(locked->interactable, boxes >= 200);
    EXPECT_EQ(Shown(child(locked, "InnerImageGreen")), boxes >= 200);
    EXPECT_EQ(Shown(child(locked, "InnerImageGray")), boxes < 200);
    EXPECT_TRUE(Shown(child(locked, "LockImage")));
    EXPECT_FALSE(Shown(child(locked, "CharImage")));
    vx::Button* owned = pm.charButtonsList[0];
    EXPECT_TRUE(owned->interactable);
    EXPECT_FALSE(Shown(child(owned, "InnerImageGreen")));
    EXPECT_FALSE(Shown(child(owned, "InnerImageGray")));
    EXPECT_FALSE(Shown(child(owned, "LockImage")));
    EXPECT_TRUE(Shown(child(owned, "CharImage")));
  }
}

TEST_F(Panels, UnlockingAndWearingACostumeRetintsTheShop) {
  lm.SetPurpleBoxCount(250);
  pm.OpenShopPanel();
  pm.UnlockChar(7);
  EXPECT_EQ(lm.PurpleBoxCount(), 50);
  EXPECT_EQ(gm.costumeManager->CostumeID(), 7);
  EXPECT_EQ(app.prefs().GetString("charCostumeStatus7"), "True");
  for (int i = 0; i < 22; ++i) {
    const vx::Vec4 tint = pm.charButtonsList[i]->gameObject().GetComponent<vx::Image>()->color;
    EXPECT_EQ(tint, i == 6 ? PanelManager::kCostumeSelected : PanelManager::kCostumeNormal) << i;
  }
  EXPECT_TRUE(pm.charButtonsList[6]->interactable);
  EXPECT_FALSE(pm.charButtonsList[7]->interactable) << "50 boxes buy nothing more";
  pm.UnlockChar(1);
  pm.UnlockChar(7);
  EXPECT_EQ(lm.PurpleBoxCount(), 50) << "owned costumes cost nothing";
}

TEST_F(Panels, UpgradeButtonsShowPriceLevelAndAffordability) {
  lm.SetGemCount(200);
  pm.RefreshUpgradePanel();
  EXPECT_EQ(pm.powerButtonLevelText->text, "1");
  EXPECT_EQ(pm.powerButtonUpgradeCostText->text, "200 <sprite=0>");
  EXPECT_TRUE(pm.powerButton->interactable);
  EXPECT_EQ(pm.powerButtonInnerImage->color, PanelManager::kAffordable);
  lm.SetHealthLevel(2);
  lm.SetGemCount(199);
  pm.RefreshUpgradePanel();
  EXPECT_EQ(pm.healthButtonLevelText->text, "2");
  EXPECT_EQ(pm.healthButtonUpgradeCostText->text, "200 <sprite=0>");
  EXPECT_FALSE(pm.powerButton->interactable);
  EXPECT_FALSE(pm.healthButton->interactable);
  EXPECT_EQ(pm.powerButtonInnerImage->color, PanelManager::kUnaffordable);
  EXPECT_EQ(pm.healthButtonInnerImage->color, PanelManager::kUnaffordable);
  EXPECT_FALSE(Shown(pm.powerButtonInnerFreeImage));
  EXPECT_FALSE(Shown(pm.healthButtonInnerFreeImage));
}

TEST_F(Panels, FreeUpgradeOfferFollowsTheRules) {
  struct Case {
    const char* what;
    int level, power, health;
    bool video, rewarded, powerUpgraded, healthUpgraded;
    bool powerBadge, healthBadge;
  };
  const Case cases[] = {
      {"level 3: no offer", 3, 2, 2, true, false, false, false, false, false},
      {"equal levels: health", 4, 2, 2, true, false, false, false, false, true},
      {"power lower: power", 4, 1, 2, true, false, false, false, true, false},
      {"no video: no offer", 4, 1, 2, false, false, false, false, false, false},
      {"after a rewarded upgrade: none", 6, 1, 2, true, true, false, false, false, false},
      {"just bought power: stays on power", 5, 3, 2, true, false, true, false, true, false},
      {"just bought health: stays on health", 5, 1, 3, true, false, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lm.SetCurrentGameLevel(c.level);
    lm.SetPowerLevel(c.power);
    lm.SetHealthLevel(c.health);
    lm.SetGemCount(0);
    ads.rewardBasedVideo = c.video ? &video : nullptr;
    pm.RefreshUpgradePanel(c.rewarded, c.powerUpgraded, c.healthUpgraded);
    EXPECT_EQ(Shown(pm.powerButtonInnerFreeImage), c.powerBadge);
    EXPECT_EQ(Shown(pm.healthButtonInnerFreeImage), c.healthBadge);
    EXPECT_EQ(pm.powerButton->interactable, c.powerBadge);
    EXPECT_EQ(pm.healthButton->interactable, c.healthBadge);
  }
}

TEST_F(Panels, PressingTheFreeBadgeAsksForTheVideoAndPaysNothingYet) {
  OfferRewardedVideos();
  SetLevel(4);
  lm.SetGemCount(0);
  pm.RefreshUpgradePanel();
  pm.healthButton->Click();
  EXPECT_EQ(video.shows, 0) << "the show waits for the next frame";
  app.Frame();
  EXPECT_EQ(video.shows, 1);
  EXPECT_EQ(ads.activeIncentivizedType, IncentivizedType::UpgradeHealth) << "the shown video's purpose";
  EXPECT_EQ(lm.HealthLevel(), 1);
  ads.GiveReward();  // the network reports the video watched
  EXPECT_EQ(lm.HealthLevel(), 2);
  EXPECT_EQ(lm.GemCount(), 0);
  EXPECT_FALSE(Shown(pm.healthButtonInnerFreeImage));
}

TEST_F(Panels, FireRateButtonBuysAndRefreshes) {
  lm.SetPowerLevel(2);
  lm.SetGemCount(500);
  pm.firerateButton->Click();
  EXPECT_EQ(lm.FireRateLevel(), 4);
  EXPECT_EQ(lm.GemCount(), 275);
  EXPECT_EQ(pm.powerButtonUpgradeCostText->text, "300 <sprite=0>");
}

TEST_F(Panels, EarnPurpleBoxButtonFollowsTheVideoEachSecond) {
  app.RunFor(1.1);
  EXPECT_FALSE(Shown(pm.earnPurpleBoxButton));
  OfferRewardedVideos();
  app.RunFor(1.0);
  EXPECT_TRUE(Shown(pm.earnPurpleBoxButton));
  pm.earnPurpleBoxButton->Click();
  app.Frame();
  EXPECT_EQ(video.shows, 1);
  ads.GiveReward();
  EXPECT_EQ(lm.PurpleBoxCount(), 100);
  video.loaded = false;
  app.RunFor(1.0);
  EXPECT_FALSE(Shown(pm.earnPurpleBoxButton));
}

TEST_F(Panels, LevelBarFillsWithDistanceAndHoldsAfterTheEnd) {
  app.Frame();
  EXPECT_FLOAT_EQ(pm.levelSlider->value(), 0.f);
  EXPECT_EQ(pm.levelFromText->text, "1");
  EXPECT_EQ(pm.levelToText->text, "2");
  EXPECT_EQ(pm.gemCountText->text, "<sprite=0>300");
  gm.Play();
  app.RunFor(2.0);
  const float v = pm.levelSlider->value();
  EXPECT_GT(v, 0.f);
  EXPECT_LT(v, 1.f);
  app.RunFor(2.0);
  EXPECT_NEAR(pm.levelSlider->value(), 2.f * v, 0.02f);
  gm.Win();
  const float atWin = pm.levelSlider->value();
  app.RunFor(1.0);
  EXPECT_FLOAT_EQ(pm.levelSlider->value(), atWin);
  gm.ResetScene();
  app.Frame();
  EXPECT_FLOAT_EQ(pm.levelSlider->value(), 0.f);
}

TEST_F(Panels, GiftButtonBecomesReadyAfterFiveMinutes) {
  SetLevel(2);
  app.Frame();
  EXPECT_NE(pm.freeGiftTimerText->text, "00:00:00");
  EXPECT_FALSE(pm.freeGiftButton->interactable);
  EXPECT_TRUE(Shown(pm.freeGiftTimerText));
  EXPECT_FALSE(Shown(pm.freeGiftText));
  vx::VirtualClock& clock = *app.virtualClock();
  const vx::DateTime last = gm.giftManager->lastGivenGiftDate();
  clock.SetUtc(last + std::chrono::milliseconds(298'000));
  app.Frame();  // 298.017 s gone
  EXPECT_EQ(pm.freeGiftTimerText->text, "00:00:01");
  EXPECT_FALSE(pm.freeGiftButton->interactable);
  clock.SetUtc(last + std::chrono::milliseconds(299'000));
  app.Frame();
  EXPECT_EQ(pm.freeGiftTimerText->text, "00:00:00") << "under a second left counts as ready";
  EXPECT_TRUE(pm.freeGiftButton->interactable);
  EXPECT_TRUE(Shown(pm.freeGiftText));
  EXPECT_FALSE(Shown(pm.freeGiftTimerText));
}

TEST_F(Panels, GiftButtonIsLeftAloneWhileTheHomeScreenIsHidden) {
  SetLevel(2);
  app.Frame();
  gm.Play();
  pm.freeGiftTimerText->text = "kept";
  app.Frame();
  EXPECT_EQ(pm.freeGiftTimerText->text, "kept");
}

TEST_F(Panels, TimeInTheBackgroundDoesNotCountTowardsTheGift) {
  GiftManager& gift = *gm.giftManager;
  const vx::DateTime before = gift.lastGivenGiftDate();
  vx::VirtualClock& clock = *app.virtualClock();
  app.scene().NotifyPause(true);
  clock.SetUtc(clock.UtcNow() + std::chrono::minutes(10));
  app.scene().NotifyPause(false);
  EXPECT_EQ(gift.lastGivenGiftDate() - before, std::chrono::minutes(10));
}

}  // namespace
}  // namespace vexa
