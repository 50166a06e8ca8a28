// The game-over screen: its labels, the take buttons and the way on to the next level.
#include <gtest/gtest.h>

#include "ScreensTestSupport.h"
#include "platform/core/Log.h"
#include "platform/services/ReviewService.h"
#include "platform/services/Services.h"
#include "services/RateManager.h"

namespace vexa {
namespace {

using testing::Shown;

// Takes the game from the end of a level, through the game-over panel, to the next level. Tests
// put a tally into LevelManager, end the level, and then read the panel's labels and buttons or
// take the gems. Taking them pays out and, after a win, raises the level; the scene is then reset
// at once, or only after an interstitial has closed. The panel itself appears after a delay in
// real time, so tests that look at it first let that time pass. Ads, clock and preferences belong
// to the shared game object, and the table tests set what they need anew for each case.
class GameOver : public ::testing::Test, public testing::Game {};

TEST_F(GameOver, LabelsHoldTheTallyOfTheMomentTheLevelEnded) {
  gm.Play();
  lm.CollectedGemCount = 7.9f;
  lm.enemyEarnedCount = 2;
  lm.binEarnedCount = 3;
  lm.boxEarnedCount = 5;
  lm.purpleBoxEarnedCount = 1;
  gm.Win();  // adds the surviving runners: one at health level 1
  // The sum of 10.9 is cut to 10 before it is tripled, which gives 30; tripling first would give
  // 32.
  EXPECT_EQ(pm.takeGemsButtonText->text, "<sprite=0> 10");  // 7.9 + 3
  EXPECT_EQ(pm.takex3GemsButtonText->text, "<sprite=0> 30");
  EXPECT_EQ(pm.policeEarnedCountText->text, "x1");
  EXPECT_EQ(pm.enemyEarnedCountText->text, "x2");
  EXPECT_EQ(pm.binEarnedCountText->text, "x3");
  EXPECT_EQ(pm.boxEarnedCountText->text, "x5");
  EXPECT_EQ(pm.purpleBoxEarnedCountText->text, "x1");
  // The rows are worked out from the counts, at 3 gems a police runner, 5 an enemy, 2 a bin and 1
  // a box on level 1. They add up to 24 here and need not match the total above, which comes from
  // CollectedGemCount.
  EXPECT_EQ(pm.policeEarnedGemText->text, "3<sprite=0>");
  EXPECT_EQ(pm.enemyEarnedGemText->text, "10<sprite=0>");
  EXPECT_EQ(pm.binEarnedGemText->text, "6<sprite=0>");
  EXPECT_EQ(pm.boxEarnedGemText->text, "5<sprite=0>");
  EXPECT_EQ(pm.purpleBoxEarnedBoxText->text, "1");
  EXPECT_FALSE(Shown(pm.BonusLevelText));
}

TEST_F(GameOver, AmountsAreTruncatedAndUseTheEarnRatio) {
  lm.CollectedGemCount = 7.9f;
  // Opened directly and not through Win, so no gems for surviving runners are added and 7.9 shows
  // as 7.
  pm.OpenGameOverPanel(1);
  EXPECT_EQ(pm.takeGemsButtonText->text, "<sprite=0> 7");
  EXPECT_EQ(pm.takex3GemsButtonText->text, "<sprite=0> 21");
  app.prefs().SetFloat("rc_er", 0.5f);
  lm.policeEarnedCount = 4;
  pm.OpenGameOverPanel(1);
  EXPECT_EQ(pm.policeEarnedGemText->text, "12<sprite=0>");
  // The ratio counts for each level above the first. Four police are worth 4 * 3 = 12 on level 1,
  // where 0.5 has no effect, and 12 * (1 + 0.5 * 2) = 24 on level 3.
  lm.SetCurrentGameLevel(3);
  pm.OpenGameOverPanel(1);
  EXPECT_EQ(pm.policeEarnedGemText->text, "24<sprite=0>");
}

TEST_F(GameOver, WinTitleAppearsAfterTwoRealSeconds) {
  app.prefs().SetFloat("rc_ts", 3.f);  // real time, whatever the game's speed
  gm.Play();
  gm.Win();
  // At speed 3 these 1.9 real seconds are 5.7 game seconds, so a delay counted in game time would
  // already have opened the panel.
  app.RunForRealtime(1.9);
  EXPECT_FALSE(Shown(pm.GameOverPanel));
  app.RunForRealtime(0.2);
  EXPECT_TRUE(Shown(pm.GameOverPanel));
  EXPECT_TRUE(Shown(pm.FadePanel));
  EXPECT_EQ(pm.levelCompleteText->text, "LEVEL 1 COMPLETED!");
  // The title is switched through the label's parent object, so that is the object to check.
  EXPECT_TRUE(pm.levelCompleteText->transform().parent()->gameObject().activeSelf());
  EXPECT_FALSE(pm.levelFailedText->transform().parent()->gameObject().activeSelf());
  EXPECT_TRUE(Shown(pm.GameOverWinFXObject));
  EXPECT_TRUE(Shown(pm.takeGemButton));
  EXPECT_FALSE(Shown(pm.take3GemButton));
}

TEST_F(GameOver, LossTitleAfterOneSecond) {
  SetLevel(6);
  LoseLevel();
  // 0.9 and then 0.2 seconds bracket the one-second delay, half of what a win waits.
  app.RunForRealtime(0.9);
  EXPECT_FALSE(Shown(pm.GameOverPanel));
  app.RunForRealtime(0.2);
  EXPECT_TRUE(Shown(pm.GameOverPanel));
  EXPECT_EQ(pm.levelFailedText->text, "LEVEL 6 FAILED");
  EXPECT_TRUE(pm.levelFailedText->transform().parent()->gameObject().activeSelf());
  EXPECT_FALSE(pm.levelCompleteText->transform().parent()->gameObject().activeSelf());
  EXPECT_FALSE(Shown(pm.GameOverWinFXObject));
}

TEST_F(GameOver, TripledOfferNeedsAWinFromLevelThreeMoreThanTenGemsAndAVideo) {
  struct Case {
    const char* what;
    int level;
    bool win;
    float gems;
    bool video;
    bool offered;
  };
  // Each refused case breaks one condition and meets the others; exactly 10 gems is refused
  // because the limit must be exceeded.
  const Case cases[] = {
      {"offered", 3, true, 10.5f, true, true},     {"exactly 10", 3, true, 10.f, true, false},
      {"level 2", 2, true, 50.f, true, false},      {"a loss", 5, false, 50.f, true, false},
      {"no video", 5, true, 50.f, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ads.rewardBasedVideo = c.video ? &video : nullptr;
    SetLevel(c.level);
    EndLevel(c.win);
    // Set after the level has ended, so gems for surviving runners cannot lift 10 over the limit.
    // The offer goes by the amount held when the panel appears.
    lm.CollectedGemCount = c.gems;
    app.RunForRealtime(2.1);
    ASSERT_TRUE(Shown(pm.GameOverPanel));
    EXPECT_EQ(Shown(pm.take3GemButton), c.offered);
    EXPECT_EQ(Shown(pm.takeGemButton), !c.offered);
    // When the tripled button is offered, the plain one is held back at first and has to follow
    // within this second wait.
    app.RunForRealtime(2.1);
    EXPECT_TRUE(Shown(pm.takeGemButton)) << "the plain way out always comes";
  }
}

TEST_F(GameOver, WinAtLevelOneTakesTheGemsAndGoesOnToLevelTwo) {
  gm.Play();
  lm.CollectGems(EarnedType::Bin);
  gm.Win();
  app.RunForRealtime(2.1);
  pm.takeGemButton->Click();
  // 300 gems at the start, 2 for the bin and 3 for the one surviving runner.
  EXPECT_EQ(lm.GemCount(), 300 + 2 + 3);
  EXPECT_EQ(lm.CurrentGameLevel(), 2);
  EXPECT_EQ(gm.status, GameStatus::Waiting);
  EXPECT_TRUE(Shown(pm.HomePanel));
  EXPECT_FALSE(Shown(pm.GameOverPanel));
  EXPECT_TRUE(Shown(pm.shopButton));
  EXPECT_FLOAT_EQ(gm.levelSpeed(), 5.08f);
  EXPECT_FLOAT_EQ(lm.CollectedGemCount, 0.f);
}

TEST_F(GameOver, ALostLevelIsPlayedAgain) {
  SetLevel(9);
  LoseLevel();
  app.RunForRealtime(1.1);
  pm.TakeGemsButtonClick(1);
  // Only a win raises the level; a loss pays out and resets the scene with the number unchanged.
  EXPECT_EQ(lm.CurrentGameLevel(), 9);
  EXPECT_EQ(gm.status, GameStatus::Waiting);
}

TEST_F(GameOver, TheTripledButtonOnlyAsksForTheVideo) {
  OfferRewardedVideos();
  SetLevel(3);
  gm.Play();
  lm.CollectedGemCount = 20.f;
  gm.Win();
  app.RunForRealtime(2.1);
  pm.take3GemButton->Click();
  app.Frame();
  EXPECT_EQ(video.shows, 1);
  EXPECT_EQ(gm.status, GameStatus::Win) << "the screen stays until the video pays";
  EXPECT_EQ(lm.CurrentGameLevel(), 3);
  ads.GiveReward();
  // The runner adds 3 * 1.1 on level 3, so 23.3 gems are cut to 23 and then tripled to 69.
  EXPECT_EQ(lm.GemCount(), 300 + 3 * 23);
  EXPECT_EQ(lm.CurrentGameLevel(), 4);
  EXPECT_EQ(gm.status, GameStatus::Waiting) << "the reward stored the time, so no interstitial";
}

TEST_F(GameOver, WithAnInterstitialDueTheResetAndTheReviewWaitForItsClose) {
  std::vector<std::string> log;
  auto previous = vx::SetLogSink([&log](std::string_view l) { log.emplace_back(l); });
  testing::LoadedAd interstitial;
  ads.interstitial = &interstitial;
  SetLevel(3);
  // The last showing is put a minute back, so the pause required between interstitials is over.
  ads.SetLastInterstitialShowTime(app.scene().clock().UtcNow() - std::chrono::seconds(60));
  gm.Play();
  gm.Win();
  app.RunForRealtime(2.1);
  pm.TakeGemsButtonClick(1);
  EXPECT_EQ(interstitial.shows, 1);
  EXPECT_EQ(lm.CurrentGameLevel(), 4);
  EXPECT_EQ(gm.status, GameStatus::Win) << "reset only after the interstitial closes";
  EXPECT_EQ(app.services().review->requests(), 0) << "never two overlays at once";
  ads.HandleOnInterstitialAdClosed();
  app.Frame();
  EXPECT_TRUE(gm.rateManager->isRateShowned());
  // The rate flag is already set one frame after the close; the reset and the review request are
  // given a little longer.
  app.RunFor(0.6);
  EXPECT_EQ(gm.status, GameStatus::Waiting);
  EXPECT_EQ(app.services().review->requests(), 1);
  // The sink writes into the local log by reference, so it must be replaced before log goes out of
  // scope.
  vx::SetLogSink(previous);
  EXPECT_NE(std::find(log.begin(), log.end(), "request review"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "HandleOnInterstitialAdClosed"), log.end());
}

TEST_F(GameOver, AnInterstitialMayFollowAWinOnceTheNewLevelPassesFirstAdLevelAndALossFiveLater) {
  testing::LoadedAd interstitial;
  ads.interstitial = &interstitial;
  struct Case {
    int played;
    bool win;
    int firstAdLevel;  // rc_fal
    bool shown;
  };
  // With rc_fal at 3, a win on level 3 leads to level 4 and shows the ad, while a win on level 2
  // does not. A loss stays on its level and needs level 8. With rc_fal at 4 both limits move up by
  // one, to 4 and 9.
  const Case cases[] = {
      {2, true, 3, false}, {3, true, 3, true},  {7, false, 3, false}, {8, false, 3, true},
      {3, true, 4, false}, {4, true, 4, true},  {8, false, 4, false}, {9, false, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.played) + (c.win ? " won" : " lost") + ", rc_fal " + std::to_string(c.firstAdLevel));
    app.prefs().SetInt("rc_fal", c.firstAdLevel);
    ads.SetLastInterstitialShowTime(app.scene().clock().UtcNow() - std::chrono::seconds(60));
    SetLevel(c.played);
    EndLevel(c.win);
    // The ad object counts showings across all cases, so only the difference belongs to this one.
    const int before = interstitial.shows;
    pm.TakeGemsButtonClick(1);
    EXPECT_EQ(interstitial.shows - before, c.shown ? 1 : 0);
    EXPECT_EQ(gm.status, c.shown ? (c.win ? GameStatus::Win : GameStatus::Lose) : GameStatus::Waiting);
    EXPECT_EQ(lm.CurrentGameLevel(), c.played + (c.win ? 1 : 0));
  }
}

TEST_F(GameOver, WithNoInterstitialTheReviewIsAskedAtOnceFromTheFourthLevelOn) {
  // Level 2 has to come first: the rate flag must still be unset there, and it stays set once a
  // review was asked. A win on level 3 leads to level 4, the first that asks.
  for (const auto& [played, asked] : {std::pair{2, false}, std::pair{3, true}, std::pair{5, true}}) {
    SCOPED_TRACE(played);
    const int before = app.services().review->requests();
    SetLevel(played);
    gm.Play();
    gm.Win();
    // Taking the gems does not depend on the panel being visible, so the two-second delay is
    // skipped.
    pm.TakeGemsButtonClick(1);
    EXPECT_EQ(gm.status, GameStatus::Waiting);
    EXPECT_EQ(app.services().review->requests() - before, asked ? 1 : 0);
    EXPECT_EQ(gm.rateManager->isRateShowned(), asked || before > 0);
  }
  // A loss never asks.
  const int before = app.services().review->requests();
  SetLevel(6);
  LoseLevel();
  pm.TakeGemsButtonClick(1);
  EXPECT_EQ(app.services().review->requests(), before);
}

}  // namespace
}  // namespace vexa
