// Ads with no ad network, rewards by purpose, interstitial pacing and the review prompt.
#include <gtest/gtest.h>

#include <algorithm>

#include "assets/GameApp.h"
#include "crowd/PlayerManager.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/ReviewService.h"
#include "platform/services/Services.h"
#include "platform/storage/PrefStore.h"
#include "progression/LevelManager.h"
#include "screens/PanelManager.h"
#include "services/AdManager.h"
#include "services/RateManager.h"
#include "support/LoadedAd.h"
#include "support/LogCatcher.h"

namespace vexa {
namespace {

using vxtest::LoadedAd;

class Ads : public ::testing::Test {
 protected:
  Ads() {
    previous_ = vx::SetLogSink([this](std::string_view l) { log.emplace_back(l); });
  }
  ~Ads() override { vx::SetLogSink(previous_); }
  bool Logged(std::string_view line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

  std::vector<std::string> log;
  vx::LogSink previous_;
  GameApp app;
  // These references bind in declaration order, so app has to stay above them.
  GameManager& gm = app.game();
  LevelManager& lm = *gm.levelManager;
  AdManager& ads = *gm.adManager;
};

TEST_F(Ads, WithNoNetworkNothingIsAvailableOrShown) {
  EXPECT_EQ(AdManager::instance, &ads);
  EXPECT_FALSE(ads.IsIncentivizedAdAvailable());
  EXPECT_FALSE(ads.IsInterstitialTime());
  ads.PlayIncentivizedAd(IncentivizedType::ExtraPurpleBox);
  EXPECT_EQ(ads.activeIncentivizedType, static_cast<IncentivizedType>(0)) << "a request that shows nothing sets no purpose";
  EXPECT_TRUE(app.scene().mainThread().Empty()) << "nothing to show";
  ads.ShowInterstitialIfItIsTime();
  // Pacing counts from this stored time, so a refused show must not write it.
  EXPECT_FALSE(app.prefs().HasKey("lastInterstitialShowTime"));
  app.RunFor(60.0);
  EXPECT_FALSE(ads.IsInterstitialTime()) << "fresh install: never, however long it runs";
  EXPECT_EQ(lm.PurpleBoxCount(), 0);
}

TEST_F(Ads, StartUpActivatesTheSocialSdkAndInitialisesAnalytics) {
  EXPECT_TRUE(app.services().social->IsInitialized());
  EXPECT_EQ(app.services().social->activations(), 1);
  EXPECT_TRUE(app.analytics().initialized());
}

TEST_F(Ads, RewardsByPurpose) {
  struct Case {
    // The last row has no purpose: it grants nothing and leaves the level running, yet the time is
    // stored all the same.
    IncentivizedType type;
    int purple, health, power;
    bool reset;
  };
  const Case cases[] = {
      {IncentivizedType::ExtraPurpleBox, 100, 1, 1, true},
      {IncentivizedType::UpgradeHealth, 0, 2, 1, true},
      {IncentivizedType::UpgradeDamage, 0, 1, 2, true},
      {static_cast<IncentivizedType>(0), 0, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // Wiping the store brings back the defaults that the rows count from, such as 300 gems and
    // level 1 upgrades; without it the purple boxes of the first row would carry over.
    app.prefs().DeleteAll();
    gm.ResetScene();
    // Starting the level makes a reset visible: the status falls from Playing to Waiting. Without
    // it, Waiting would be seen either way.
    gm.Play();
    ads.activeIncentivizedType = c.type;
    ads.GiveReward();
    EXPECT_EQ(lm.PurpleBoxCount(), c.purple);
    EXPECT_EQ(lm.HealthLevel(), c.health);
    EXPECT_EQ(lm.PowerLevel(), c.power);
    EXPECT_EQ(lm.GemCount(), 300) << "rewarded upgrades cost nothing";
    EXPECT_EQ(gm.status, c.reset ? GameStatus::Waiting : GameStatus::Playing);
    EXPECT_TRUE(app.prefs().HasKey("lastInterstitialShowTime")) << "every reward stores the time";
  }
}

TEST_F(Ads, RewardedVideoShowsOnTheNextFrameAndItsRewardIsHandedToTheMainThread) {
  LoadedAd video;
  ads.rewardBasedVideo = &video;
  EXPECT_TRUE(ads.IsIncentivizedAdAvailable());
  app.game().dataManager->SetBool("adsDisabled", true, true);
  EXPECT_TRUE(ads.IsIncentivizedAdAvailable()) << "switching ads off leaves rewarded videos";
  ads.PlayIncentivizedAd(IncentivizedType::ExtraPurpleBox);
  // The call only queues the show; the count moves once a frame has worked off the queue.
  EXPECT_EQ(video.shows, 0);
  app.Frame();
  EXPECT_EQ(video.shows, 1);
  ads.HandleRewardBasedVideoRewarded();
  EXPECT_TRUE(Logged("HandleRewardBasedVideoRewarded"));
  // The handler logs at once but queues the payout, so the boxes arrive with the next frame.
  EXPECT_EQ(lm.PurpleBoxCount(), 0);
  app.Frame();
  EXPECT_EQ(lm.PurpleBoxCount(), 100);
  // A video unloaded before the queued show is not shown.
  ads.PlayIncentivizedAd(IncentivizedType::ExtraPurpleBox);
  video.loaded = false;
  app.Frame();
  EXPECT_EQ(video.shows, 1);
}

TEST_F(Ads, InterstitialPacingAfterARewardAndAfterAnInterstitial) {
  LoadedAd interstitial;
  ads.interstitial = &interstitial;
  vx::VirtualClock& clock = *app.virtualClock();
  // No purpose is set, so this pays nothing and serves just to store the time.
  ads.GiveReward();  // stores the time t
  const vx::DateTime t = ads.lastInterstitialShowTime();
  clock.SetUtc(t + std::chrono::seconds(41));
  EXPECT_FALSE(ads.IsInterstitialTime()) << "41 s must be exceeded";
  // The wait has to be longer than 41 s: exactly 41 s is refused, one millisecond more is
  // accepted.
  clock.SetUtc(t + std::chrono::milliseconds(41'001));
  EXPECT_TRUE(ads.IsInterstitialTime());
  ads.ShowInterstitialIfItIsTime();
  // No frame is run here: unlike the rewarded video, the interstitial is shown within the call.
  EXPECT_EQ(interstitial.shows, 1);
  // Showing one stores a new time, so the wait starts over.
  EXPECT_FALSE(ads.IsInterstitialTime());
  interstitial.loaded = false;
  // Moves past the wait again, so that each answer below depends on one condition: the loaded ad,
  // then the ads switch.
  clock.SetUtc(clock.UtcNow() + std::chrono::seconds(60));
  EXPECT_FALSE(ads.IsInterstitialTime()) << "needs a loaded interstitial";
  interstitial.loaded = true;
  EXPECT_TRUE(ads.IsInterstitialTime());
  app.game().dataManager->SetBool("adsDisabled", true, true);
  EXPECT_FALSE(ads.IsInterstitialTime());
}

TEST_F(Ads, TheTripledRewardBanksThreeTimesAndLeavesTheScreen) {
  gm.Play();
  lm.CollectedGemCount = 12.5f;
  gm.Win();
  ads.activeIncentivizedType = IncentivizedType::Gemx3Multiplier;
  ads.GiveReward();
  // The win adds 3 to the tally: 12.5 + 3 is 15.5, tripled 46.5, cut to 46, so 346 in all. Cutting
  // before tripling would give 345.
  EXPECT_EQ(lm.GemCount(), 300 + static_cast<int>((12.5f + 3.f) * 3.f));
  EXPECT_EQ(lm.CurrentGameLevel(), 2);
  EXPECT_EQ(gm.status, GameStatus::Waiting);
}

TEST_F(Ads, LevelAchievedEventCarriesTheLevel) {
  ads.LogAchievedLevelEvent(4);
  const auto& events = app.services().social->events();
  // Fatal, because the lines below index the first event.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "fb_mobile_level_achieved");
  EXPECT_EQ(events[0].parameters, (std::map<std::string, std::string>{{"fb_level", "4"}}));
}

TEST_F(Ads, ASecondAdManagerRemovesItselfAndTheFirstKeepsWorking) {
  // Posted so that the second manager is created inside a frame, like other queued work. The first
  // frame creates it, and the second leaves time for its removal.
  app.scene().mainThread().Post([this] { app.scene().CreateObject("ExtraAds").AddComponent<AdManager>(); });
  app.Frame();
  app.Frame();
  // The newcomer must neither take over the shared pointer nor clear it on its way out.
  EXPECT_EQ(AdManager::instance, &ads);
  EXPECT_EQ(app.scene().Find("ExtraAds"), nullptr);
  ads.activeIncentivizedType = IncentivizedType::ExtraPurpleBox;
  ads.GiveReward();
  EXPECT_EQ(lm.PurpleBoxCount(), 100);
}

TEST_F(Ads, ReviewRequestsAskTheServiceAndMarkTheFlag) {
  RateManager& rate = *gm.rateManager;
  EXPECT_FALSE(rate.isRateShowned());
  rate.ShowReview();
  // The second call comes before any frame has run, so both requests are pending together and each
  // must be answered.
  rate.ShowReview();
  app.Frame();
  app.Frame();
  EXPECT_TRUE(rate.isRateShowned()) << "set whatever the outcome";
  EXPECT_EQ(app.services().review->requests(), 2) << "two independent requests";
  EXPECT_EQ(app.services().review->launches(), 0) << "a failed request launches nothing";
  EXPECT_EQ(std::count(log.begin(), log.end(), "request review"), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "hooooooop:NotAvailable"), 2);
}

// A review service that grants the request and then fails or succeeds at launch.
class GrantingReview : public vx::ReviewService {
 public:
  vx::ReviewErrorCode launchResult = vx::ReviewErrorCode::NoError;
  vx::ReviewOperation RequestReviewFlow() override {
    // The base method is not called, so the override has to count for itself or the counters would
    // stay at 0.
    ++requests_;
    vx::ReviewOperation op;
    // Finished before it is returned, so the caller receives an operation that is already
    // complete.
    op.Complete(vx::ReviewErrorCode::NoError);
    return op;
  }
  vx::ReviewOperation LaunchReviewFlow(const vx::ReviewInfo&) override {
    ++launches_;
    vx::ReviewOperation op;
    op.Complete(launchResult);
    return op;
  }
};

TEST_F(Ads, ReviewLaunchOutcomesAreLogged) {
  for (auto result : {vx::ReviewErrorCode::NoError, vx::ReviewErrorCode::Failed}) {
    SCOPED_TRACE(vx::ToString(result));
    log.clear();
    GrantingReview review;
    review.launchResult = result;
    gm.rateManager->_reviewManager = &review;
    gm.rateManager->ShowReview();
    // The launch follows the granted request as a second stage, so this runs one frame more than
    // the test with the refused request.
    app.Frame();
    app.Frame();
    app.Frame();
    EXPECT_EQ(review.launches(), 1);
    const bool failed = result != vx::ReviewErrorCode::NoError;
    // Checked in both directions: the line must be there after a failed launch and absent after a
    // good one.
    EXPECT_EQ(Logged("hiiiiiiiiiip:Failed"), failed);
    // Matches by prefix, so a failure line of the request stage counts whatever error it names.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("hooooooop:", 0) == 0; }), 0);
    gm.rateManager->_reviewManager = nullptr;
  }
}

// Nothing in the game asks for the prompt this way; the path stays for callers outside its flow,
// so what it does is held here: it launches the flow only when the store offers one.
TEST(RequestReview, TheCompletionActionLaunchesTheFlowOnlyWhenTheStoreOffersOne) {
  for (const auto answer : {vx::ReviewAnswer::Granted, vx::ReviewAnswer::NotAvailable}) {
    const bool granted = answer == vx::ReviewAnswer::Granted;
    SCOPED_TRACE(granted ? "granted" : "not available");
    // Declared before the app, so it catches lines from start-up on and is destroyed after it.
    vxtest::LogCatcher log;
    GameOptions options;
    options.review = answer;
    GameApp app(options);
    app.game().rateManager->RequestReview();
    app.RunFor(1.0);
    const vx::ReviewService& store = *app.services().review;
    EXPECT_EQ(store.requests(), 1);
    EXPECT_EQ(store.launches(), granted ? 1 : 0);
    EXPECT_EQ(log.CountExactly("playReviewInfoAsyncOperation"), 1);
    EXPECT_EQ(log.CountExactly("playReviewInfoAsyncOperation.Completed"), 1);
    // Completion is logged for both answers; then either this error or the launch follows, not
    // both.
    EXPECT_EQ(log.CountExactly("playReviewInfoAsyncError"), granted ? 0 : 1);
    EXPECT_EQ(log.CountExactly("reviewManager.LaunchReviewFlow"), granted ? 1 : 0);
    EXPECT_FALSE(app.prefs().HasKey("isRateShowned")) << "only ShowReview marks the prompt as asked";
  }
}

}  // namespace
}  // namespace vexa
