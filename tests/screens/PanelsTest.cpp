// Home, shop and upgrade screens and the level bar.
#include <gtest/gtest.h>

#include "ScreensTestSupport.h"
#include "crowd/PlayerManager.h"
#include "assets/crowd/CrowdAssets.h"
#include "platform/render/components/Renderer.h"
#include "platform/render/scene/Font.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ModelView.h"
#include "screens/CostumeManager.h"
#include "screens/GiftManager.h"

namespace vexa {
namespace {

using testing::Shown;

// Every test gets a fresh fixture, hence a fresh game. The expected numbers below rest on its
// starting state: level 1, 300 gems, no purple boxes, power and health at 1, fire rate at 3 and
// only costume 1 owned.
class Panels : public ::testing::Test, public testing::Game {};

TEST_F(Panels, StartsOnTheHomeScreenWithOnlyTheMasterPanelBeside) {
  EXPECT_TRUE(Shown(pm.HomePanel));
  EXPECT_TRUE(Shown(pm.MasterPanel));
  for (vx::GameObject* p : {pm.GameOverPanel, pm.UpgradePanel, pm.FadePanel, pm.ShopPanel, pm.GiftPanel})
    EXPECT_FALSE(Shown(p)) << p->name;
  // The loops over costumes further down run to 22 and index this list directly, so a shorter list
  // would send them out of range.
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
  // A tap goes through the canvas at a position, so it also tests what lies under the finger.
  // Click, used in other tests, calls the button directly.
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
  // 200 is the exact price and 199 is one short. The affordable case runs first, so the second
  // pass also shows that reopening the shop turns the green image off again.
  for (int boxes : {200, 199}) {
    SCOPED_TRACE(boxes);
    lm.SetPurpleBoxCount(boxes);
    pm.OpenShopPanel();
    EXPECT_EQ(pm.PurpleBoxCountText->text, std::to_string(boxes));
    // The list counts from 0 and costumes from 1: index 6 is costume 7, still locked, and index 0
    // is costume 1, owned from the start.
    vx::Button* locked = pm.charButtonsList[6];
    EXPECT_EQ(locked->interactable, boxes >= 200);
    EXPECT_EQ(Shown(child(locked, "InnerImageGreen")), boxes >= 200);
    EXPECT_EQ(Shown(child(locked, "InnerImageGray")), boxes < 200);
    EXPECT_TRUE(Shown(child(locked, "LockImage")));
    EXPECT_TRUE(Shown(child(locked, "CharImage"))) << "its look shows, dimmed";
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
  // Unlocking pays and wears in one call: 250 - 200 leaves 50 boxes, and costume 7 becomes the
  // worn one.
  pm.UnlockChar(7);
  EXPECT_EQ(lm.PurpleBoxCount(), 50);
  EXPECT_EQ(gm.costumeManager->CostumeID(), 7);
  // The stored key ends in the costume's number, not its list index, and the value is the word
  // True. Changing either would lose the costumes players already own.
  EXPECT_EQ(app.prefs().GetString("charCostumeStatus7"), "True");
  for (int i = 0; i < 22; ++i) {
    const vx::Vec4 tint = pm.charButtonsList[i]->gameObject().GetComponent<vx::Image>()->color;
    EXPECT_EQ(tint, i == 6 ? PanelManager::kCostumeSelected : PanelManager::kCostumeNormal) << i;
  }
  // 50 boxes would not pay for this costume again, so it is ownership that keeps the button
  // pressable.
  EXPECT_TRUE(pm.charButtonsList[6]->interactable);
  EXPECT_FALSE(pm.charButtonsList[7]->interactable) << "50 boxes buy nothing more";
  pm.UnlockChar(1);
  pm.UnlockChar(7);
  EXPECT_EQ(lm.PurpleBoxCount(), 50) << "owned costumes cost nothing";
}

TEST_F(Panels, UpgradeButtonsShowPriceLevelAndAffordability) {
  // Exactly the price of the first power upgrade: a balance equal to the cost is enough.
  lm.SetGemCount(200);
  pm.RefreshUpgradePanel();
  EXPECT_EQ(pm.powerButtonLevelText->text, "1");
  EXPECT_EQ(pm.powerButtonUpgradeCostText->text, "200 <sprite=0>");
  EXPECT_TRUE(pm.powerButton->interactable);
  EXPECT_EQ(pm.powerButtonInnerImage->color, PanelManager::kAffordable);
  lm.SetHealthLevel(2);
  // Health at level 2 costs 200, as power does at level 1, so 199 gems leave both cards one gem
  // short.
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

// The same offer rules as in the pacing tests, here seen through the badges and buttons on the
// panel.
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
    // With no gems, nothing can be bought, so a card is pressable only through the free offer.
    // That is why the same expected value serves for the badge and the button.
    lm.SetGemCount(0);
    ads.rewardBasedVideo = c.video ? &video : nullptr;
    // The flags go in on every refresh and replace those of the row before. Otherwise the rewarded
    // row would suppress the offers in the two rows after it.
    pm.RefreshUpgradePanel(c.rewarded, c.powerUpgraded, c.healthUpgraded);
    EXPECT_EQ(Shown(pm.powerButtonInnerFreeImage), c.powerBadge);
    EXPECT_EQ(Shown(pm.healthButtonInnerFreeImage), c.healthBadge);
    EXPECT_EQ(pm.powerButton->interactable, c.powerBadge);
    EXPECT_EQ(pm.healthButton->interactable, c.healthBadge);
  }
}

TEST_F(Panels, FreeBadgeCoversNoWordsOrPricesOfTheUpgradeCards) {
  const vx::Font font;
  ASSERT_TRUE(font.Valid()) << font.Error();
  auto overlap = [](const vx::CanvasRect& a, const vx::CanvasRect& b) {
    // The comparisons are strict, so boxes that only touch do not overlap: one from 0 to 10 and
    // one from 10 to 20 fail on 10 < 10.
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  // The ink of a one-line centred label: its text's width, one line high.
  auto ink = [&](const vx::Label* l) {
    const vx::CanvasRect r = l->rect();
    // The label's rect can be wider than its words, so the measured text counts instead. Words 40
    // wide centred at x = 100 cover 80 to 120.
    const float w = font.Measure(l->text, l->fontSize).x;
    return vx::CanvasRect{r.center().x - w * 0.5f, r.center().y - l->fontSize * 0.5f, w, l->fontSize};
  };
  auto label = [](const vx::Button* b, const char* name) {
    return b->gameObject().transform().Find(name)->gameObject().GetComponent<vx::Label>();
  };
  OfferRewardedVideos();
  lm.SetCurrentGameLevel(4);
  lm.SetGemCount(0);
  struct Case {
    int power, health;
    vx::Button* button;
    vx::Image* badge;
  };
  // Power 1 against health 2 puts the offer on power, and equal levels put it on health, so each
  // badge is tested in turn.
  const Case cases[] = {{1, 2, pm.powerButton, pm.powerButtonInnerFreeImage},
                        {2, 2, pm.healthButton, pm.healthButtonInnerFreeImage}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button->gameObject().name);
    lm.SetPowerLevel(c.power);
    lm.SetHealthLevel(c.health);
    lm.SetFireRateLevel(100);  // a wide level number
    pm.RefreshUpgradePanel();
    ASSERT_TRUE(Shown(c.badge));
    const vx::CanvasRect badge = c.badge->rect();
    for (const vx::Button* card : {pm.powerButton, pm.healthButton, pm.firerateButton}) {
      for (const char* name : {"Caption", "LevelCaption", "LevelText", "UpgradeCostText"}) {
        SCOPED_TRACE(card->gameObject().name + "/" + name);
        EXPECT_FALSE(overlap(badge, ink(label(card, name))));
      }
    }
    // Without this check, a badge that had drifted off the cards altogether would pass all the
    // tests above.
    EXPECT_TRUE(overlap(badge, c.button->rect())) << "the badge stays on its own card";
  }
}

// Three steps follow one another: the click only asks, the next frame shows the video, and the
// reward raises the level. Nothing may be paid out before the last one.
TEST_F(Panels, PressingTheFreeBadgeAsksForTheVideoAndPaysNothingYet) {
  OfferRewardedVideos();
  SetLevel(4);
  // An empty purse rules out an ordinary purchase, so the click can only lead to the video.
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
  // Health now stands above power and an upgrade was just rewarded. By the offer rules, either one
  // takes the badge off health.
  EXPECT_FALSE(Shown(pm.healthButtonInnerFreeImage));
}

TEST_F(Panels, FireRateButtonBuysAndRefreshes) {
  // Fire rate stays locked until power has been upgraded once; at power 1 the click would buy
  // nothing.
  lm.SetPowerLevel(2);
  lm.SetGemCount(500);
  pm.firerateButton->Click();
  EXPECT_EQ(lm.FireRateLevel(), 4);
  // The step from fire rate 3 to 4 costs 225: 500 - 225 = 275.
  EXPECT_EQ(lm.GemCount(), 275);
  // 300 is the price at power level 2. It is read with no frame and no explicit refresh after the
  // click, so the purchase itself must have redrawn the cards.
  EXPECT_EQ(pm.powerButtonUpgradeCostText->text, "300 <sprite=0>");
}

TEST_F(Panels, EarnPurpleBoxButtonFollowsTheVideoEachSecond) {
  // The video is looked at once a second. The extra tenth keeps the later one-second runs away
  // from the moment of the check, so each contains one.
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
  // Only the field changes and nothing is announced, so the button can notice it only at its next
  // check.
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
  // The crowd runs at an even pace, so four seconds fill twice what two did. The tolerance leaves
  // room for whole frames.
  EXPECT_NEAR(pm.levelSlider->value(), 2.f * v, 0.02f);
  // The win is forced in the middle of the road, so the bar must hold a partial value and not jump
  // to full.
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
  // The clock is set relative to the last gift, not to the present, so time already spent in setup
  // does not shift the countdown.
  clock.SetUtc(last + std::chrono::milliseconds(298'000));
  app.Frame();  // 298.017 s gone
  EXPECT_EQ(pm.freeGiftTimerText->text, "00:00:01");
  EXPECT_FALSE(pm.freeGiftButton->interactable);
  // The frame adds about 0.017 s, so 0.983 s of the 300 are left. Whole seconds are shown, the
  // rest is cut off, and zero makes the button ready. At 298 s, 1.983 s were left and read as 1.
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
  // A marker the countdown could never produce: an update behind the hidden home screen would
  // overwrite it.
  pm.freeGiftTimerText->text = "kept";
  app.Frame();
  EXPECT_EQ(pm.freeGiftTimerText->text, "kept");
}

TEST_F(Panels, UpgradesArePricedAtLaunchAndFollowTheGems) {
  // A fresh start: all three upgrades show, fire rate waits for the first power upgrade.
  EXPECT_TRUE(Shown(pm.firerateButton));
  EXPECT_FALSE(pm.firerateButton->interactable);
  EXPECT_EQ(pm.firerateButtonInnerImage->color, PanelManager::kUnaffordable);
  // 150 gems are below the 200 that the first power upgrade costs.
  lm.SetGemCount(150);  // gems arriving from anywhere re-price the buttons at the next frame
  app.Frame();
  EXPECT_FALSE(pm.powerButton->interactable);
  lm.SetGemCount(1000);
  app.Frame();
  ASSERT_TRUE(pm.powerButton->interactable);
  app.TapCanvas(pm.powerButton->rect().center());
  EXPECT_EQ(lm.PowerLevel(), 2);
  EXPECT_EQ(pm.powerButtonLevelText->text, "2");
  ASSERT_TRUE(pm.firerateButton->interactable) << "after the first power upgrade fire rate is for sale";
  EXPECT_EQ(pm.firerateButtonInnerImage->color, PanelManager::kAffordable);
  // Read after the power purchase, so the difference below covers fire rate alone: 1000 - 200 =
  // 800 before it and 575 after, which matches the 225 shown.
  const int gems = lm.GemCount();
  const std::string cost = pm.firerateButtonUpgradeCostText->text;
  app.TapCanvas(pm.firerateButton->rect().center());
  EXPECT_EQ(lm.FireRateLevel(), 4);
  EXPECT_EQ(std::to_string(gems - lm.GemCount()) + " <sprite=0>", cost) << "charged what the button showed";
  EXPECT_EQ(pm.firerateButtonLevelText->text, "4");
}

TEST_F(Panels, FireRateButtonShowsMaxOnceAnotherLevelWouldChangeNothing) {
  lm.SetPowerLevel(2);
  // One step short of the top for this power level, so a single purchase moves the card from
  // buyable to maxed.
  lm.SetFireRateLevel(9);
  // Far more than any price here, so the refusal further down cannot come from a lack of gems.
  lm.SetGemCount(100000);
  pm.RefreshUpgradePanel();
  ASSERT_TRUE(pm.firerateButton->interactable);
  app.TapCanvas(pm.firerateButton->rect().center());
  EXPECT_EQ(lm.FireRateLevel(), 10);
  EXPECT_EQ(pm.firerateButtonLevelText->text, "10");
  // The text's id is compared and not its words, so the check does not depend on the language.
  EXPECT_EQ(pm.firerateButtonUpgradeCostText->textId, PanelManager::kMaxedId);
  EXPECT_FALSE(pm.firerateButton->interactable);
  EXPECT_EQ(pm.firerateButtonInnerImage->color, PanelManager::kUnaffordable);

  const int gems = lm.GemCount();
  app.TapCanvas(pm.firerateButton->rect().center());
  pm.firerateButton->Click();  // even a press that gets through buys nothing
  EXPECT_EQ(lm.FireRateLevel(), 10);
  EXPECT_EQ(lm.GemCount(), gems);
  app.Frame();
  EXPECT_EQ(pm.firerateButtonUpgradeCostText->textId, PanelManager::kMaxedId) << "stays maxed as gems change";
}

TEST_F(Panels, BigNumbersAreShortened) {
  lm.SetGemCount(12'500);
  app.Frame();
  EXPECT_EQ(pm.gemCountText->text, "<sprite=0>12.5K");
  lm.SetGemCount(9'999);
  app.Frame();
  // One below ten thousand is still written out in full.
  EXPECT_EQ(pm.gemCountText->text, "<sprite=0>9999");
  lm.SetPowerLevel(30);
  pm.RefreshUpgradePanel();
  const std::string& cost = pm.powerButtonUpgradeCostText->text;
  // The longest short form has 17 characters: 6 for the number, a space and 10 for the gem sprite.
  // Only the length is checked, not the price itself.
  EXPECT_LE(cost.size(), std::string("999.9K <sprite=0>").size()) << cost;
}

// Nothing here refreshes the panel by hand after the video changes; the running frames have to
// pick it up, both when it arrives and when it goes.
TEST_F(Panels, FreeBadgeFollowsTheVideoWithoutAnotherRefresh) {
  SetLevel(4);
  // With no gems, the health button can become pressable only through the offer, which equal
  // levels at level 4 place on health.
  lm.SetGemCount(0);
  app.RunFor(1.1);
  EXPECT_FALSE(Shown(pm.healthButtonInnerFreeImage));
  OfferRewardedVideos();
  app.RunFor(1.0);
  EXPECT_TRUE(Shown(pm.healthButtonInnerFreeImage));
  EXPECT_TRUE(pm.healthButton->interactable);
  video.loaded = false;
  app.RunFor(1.0);
  EXPECT_FALSE(Shown(pm.healthButtonInnerFreeImage));
}

TEST_F(Panels, ShopShowsLockedLooksDimmedWithTheirPriceInsideThePanel) {
  // No boxes and a new profile: costume 1 is owned and the other 21 are locked.
  lm.SetPurpleBoxCount(0);
  pm.OpenShopPanel();
  const vx::CanvasRect box = pm.shopContentBoxObject->GetComponent<vx::Widget>()->rect();
  for (int i = 0; i < 22; ++i) {
    SCOPED_TRACE(i + 1);
    vx::Button* b = pm.charButtonsList[i];
    vx::GameObject& look = b->transform().Find("CharImage")->gameObject();
    EXPECT_TRUE(Shown(&look));
    const auto* portrait = look.GetComponent<vx::ModelView>();
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->tint, i == 0 ? PanelManager::kLookOwned : PanelManager::kLookLocked);
    ASSERT_NE(portrait->stage, nullptr);
    const auto* figure = portrait->stage->GetComponent<vx::CharacterRenderer>();
    ASSERT_NE(figure, nullptr) << "a portrait of the runners' own character";
    // Addresses are compared, so the portrait must use the very look that the costume table holds,
    // not an equal copy. The i + 1 turns the list index into the costume's number.
    EXPECT_EQ(figure->look, &assets::CostumeLook(static_cast<Costume>(i + 1)));
    EXPECT_EQ(Shown(&b->transform().Find("PriceTag")->gameObject()), i != 0);
    // The edges may touch the box, since the comparisons allow equality; one unit beyond it fails.
    const vx::CanvasRect r = b->rect();
    EXPECT_TRUE(r.x >= box.x && r.y >= box.y && r.x + r.w <= box.x + box.w && r.y + r.h <= box.y + box.h)
        << "sticks out of the shop";
  }
}

TEST_F(Panels, BonusBannerLeavesTheShopAndGiftButtonsClear) {
  SetLevel(3);
  ASSERT_TRUE(lm.IsBonusLevel());
  ASSERT_TRUE(Shown(pm.BonusLevelText));
  const vx::CanvasRect r = pm.BonusLevelText->gameObject().GetComponent<vx::Image>()->rect();
  for (vx::Button* b : {pm.shopButton, pm.freeGiftButton, pm.earnPurpleBoxButton}) {
    const vx::CanvasRect u = b->rect();
    // Being apart on one axis is enough, so any one of the four conditions passes, and touching
    // edges count as clear.
    EXPECT_TRUE(r.x + r.w <= u.x || u.x + u.w <= r.x || r.y + r.h <= u.y || u.y + u.h <= r.y) << b->gameObject().name;
  }
}

// On return, the date of the last gift moves forward by the time spent away. The clock and the
// date both advance ten minutes, so the wait still to go stays the same.
TEST_F(Panels, TimeInTheBackgroundDoesNotCountTowardsTheGift) {
  GiftManager& gift = *gm.giftManager;
  const vx::DateTime before = gift.lastGivenGiftDate();
  vx::VirtualClock& clock = *app.virtualClock();
  app.scene().NotifyPause(true);
  clock.SetUtc(clock.UtcNow() + std::chrono::minutes(10));
  app.scene().NotifyPause(false);
  EXPECT_EQ(gift.lastGivenGiftDate() - before, std::chrono::minutes(10));
}

TEST_F(Panels, BackgroundTimeIsCountedOncePerPauseAndNeverBackwards) {
  GiftManager& gift = *gm.giftManager;
  vx::VirtualClock& clock = *app.virtualClock();
  // Moves only the clock and runs no frame, so the change in the gift date can come only from the
  // pause calls.
  auto away = [&](std::chrono::minutes m) { clock.SetUtc(clock.UtcNow() + m); };
  const vx::DateTime start = gift.lastGivenGiftDate();
  away(std::chrono::minutes(30));
  // There is no start time to measure from, so the thirty minutes must not be added.
  app.scene().NotifyPause(false);  // a return with no pause before it
  EXPECT_EQ(gift.lastGivenGiftDate(), start);
  app.scene().NotifyPause(true);
  away(std::chrono::minutes(10));
  app.scene().NotifyPause(false);
  // The first return has to use up the pause. If its start time were kept, a second return would
  // add the ten minutes again.
  app.scene().NotifyPause(false);  // the same pause is not counted twice
  EXPECT_EQ(gift.lastGivenGiftDate() - start, std::chrono::minutes(10));
  app.scene().NotifyPause(true);
  // The time away comes out as minus twenty minutes and has to be ignored. Adding it would leave
  // the date at 10 - 20 = -10 minutes from the start and bring the gift nearer.
  away(std::chrono::minutes(-20));  // the clock was set back while away
  app.scene().NotifyPause(false);
  EXPECT_EQ(gift.lastGivenGiftDate() - start, std::chrono::minutes(10));
}

}  // namespace
}  // namespace vexa
