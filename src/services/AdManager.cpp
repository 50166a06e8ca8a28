/*
 * Requests, shows and replaces the banner, the interstitial and the rewarded video, and carries
 * the game on after them. Start brings up the services and the network, whose completion leads to
 * the first requests. Ad events may come on another thread, so their handlers post the work to the
 * main thread's queue. Failed loads and finished full-screen ads lead to a delayed new request,
 * tracked per kind in retries_. An interstitial holds back the scene reset and any review until it
 * is over; a rewarded video pays out by the purpose set when it was shown.
 */
#include "services/AdManager.h"

#include <algorithm>

#include "game/DataManager.h"
#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/services/Services.h"
#include "progression/LevelManager.h"
#include "screens/PanelManager.h"
#include "services/RateManager.h"
#include "shared/SafeMath.h"

namespace vexa {

AdManager* AdManager::instance = nullptr;

namespace {
// Needs a current GameManager with its dataManager, whereas Svc copes without a GameManager.
DataManager& Data() { return *GameManager::Current->dataManager; }
vx::Services* Svc() { return GameManager::Current ? GameManager::Current->services : nullptr; }
}  // namespace

void AdManager::Awake() {
  if (instance && instance != this) {
    // Marked ahead of the Destroy so that Start and OnDestroy of this extra copy leave the network
    // and the first instance's ads alone.
    duplicate_ = true;
    scene().Destroy(&gameObject());
    return;
  }
  instance = this;
}

void AdManager::OnDestroy() {
  if (instance == this) instance = nullptr;
  if (duplicate_ || !network_) return;
  // The network outlives the scene: nothing of ours may be called after this.
  for (vx::Ad* ad : {bannerView, interstitial, rewardBasedVideo}) {
    if (!ad) continue;
    // Goes through all pairs of key and event instead of tracking which ad subscribed to what. A
    // handler subscribed under a new key must have that key added here, or it would outlive this
    // object.
    for (const char* key : {"loaded", "failedToLoad", "failedToShow", "closed", "rewarded"}) {
      ad->OnAdLoaded.Unsubscribe(key);
      ad->OnAdFailedToLoad.Unsubscribe(key);
      ad->OnAdFailedToShow.Unsubscribe(key);
      ad->OnAdClosed.Unsubscribe(key);
      ad->OnUserEarnedReward.Unsubscribe(key);
    }
  }
  network_ = nullptr;
}

// queue_ is set in Start, ahead of the network's Initialize, so nothing may post before that.
void AdManager::Post(std::function<void()> work) { queue_->Post(std::move(work)); }

void AdManager::Start() {
  if (duplicate_) return;
  queue_ = &scene().mainThread();
  // Comes before the network check because the social SDK, analytics and the level manager must
  // start even where there are no ads.
  Init();
  vx::Services* s = Svc();
  network_ = s ? s->ads.get() : nullptr;
  if (!network_) {
    vx::Log("Ads: no ad network; banners, interstitials and rewarded videos are not available");
    return;
  }
  // The completion comes on the network's thread; what it starts touches the scene and the
  // store, so it runs on the main thread.
  network_->Initialize([this](const vx::AdapterStatusMap& adapters) {
    Post([this, adapters] { OnAdsInitialized(adapters); });
  });
}

void AdManager::OnAdsInitialized(const vx::AdapterStatusMap& adapters) {
  if (!network_) return;
  for (const auto& [name, state] : adapters) {
    const std::string line = state == vx::AdapterState::Ready ? "Adapter: " + name + " is initialized."
                                                              : "Adapter: " + name + " not ready.";
    vx::Log(line);
    vx::Log(line);
  }
  RequestBanner();
  RequestInterstitial();
  // The network owns this one object and it is reused, so its handlers are subscribed once here
  // and a later request only calls Load. The banner and the interstitial are created anew, with
  // new subscriptions, on each request.
  rewardBasedVideo = &network_->rewardedVideo();
  rewardBasedVideo->OnAdFailedToLoad.Subscribe(
      "failedToLoad", [this](const std::string& why) { HandleRewardBasedVideoFailedToLoad(why); });
  rewardBasedVideo->OnUserEarnedReward.Subscribe(
      "rewarded", [this](const std::string&, double) { HandleRewardBasedVideoRewarded(); });
  rewardBasedVideo->OnAdClosed.Subscribe("closed", [this] { HandleRewardBasedVideoClosed(); });
  rewardBasedVideo->OnAdFailedToShow.Subscribe(
      "failedToShow", [this](const std::string& why) { HandleRewardBasedVideoFailedToShow(why); });
  RequestRewardedVideo();
}

void AdManager::Init() {
  ActivateSocialSdk();
  if (vx::Services* s = Svc(); s && s->analytics) s->analytics->Initialize();
  GameManager::Current->levelManager->Init();
}

void AdManager::ActivateSocialSdk() {
  vx::Services* s = Svc();
  if (!s || !s->social) return;
  vx::SocialSdk& social = *s->social;
  // An SDK not yet initialized gets its activation from the completion of Init, since ActivateApp
  // has to come after it.
  if (social.IsInitialized())
    social.ActivateApp();
  else
    social.Init([&social] { social.ActivateApp(); });
}

void AdManager::LogAchievedLevelEvent(int level) {
  vx::Services* s = Svc();
  if (!s || !s->social) return;
  s->social->LogAppEvent("fb_mobile_level_achieved", static_cast<float>(level),
                         {{"fb_level", std::to_string(level)}});
}

vx::DateTime AdManager::lastInterstitialShowTime() const {
  // With no date stored this gives the current time, so IsInterstitialTime sees no interval
  // elapsed yet.
  return Data().GetDate("lastInterstitialShowTime", UtcNow());
}
void AdManager::SetLastInterstitialShowTime(vx::DateTime t) { Data().SetDate("lastInterstitialShowTime", t); }
bool AdManager::adsDisabled() const { return Data().GetBool("adsDisabled", false); }
void AdManager::SetAdsDisabled(bool v) { Data().SetBool("adsDisabled", v, true); }

// ---- banner ----

void AdManager::RequestBanner() {
  if (adsDisabled() || !network_) return;
  // bannerView points at what bannerOwner_ holds, so the old banner must be destroyed before the
  // assignment below releases it.
  if (bannerView) bannerView->Destroy();
  bannerOwner_ = network_->CreateBanner(kBannerUnit);
  bannerView = bannerOwner_.get();
  bannerView->OnAdFailedToLoad.Subscribe("failedToLoad",
                                         [this](const std::string& why) { HandleOnAdFailedToLoad(why); });
  // Both handlers are in place before Load, so that even an immediate result is heard.
  bannerView->OnAdLoaded.Subscribe("loaded", [this] { HandleOnAdLoaded(); });
  bannerView->Load();
  vx::Log("Banner requested");
}

void AdManager::DestroyBanner() {
  // Only hides: the view and its subscriptions stay, and a load that completes later shows the
  // banner again unless ads are disabled.
  if (bannerView) bannerView->Hide();
}

void AdManager::HandleOnAdLoaded() {
  Post([this] {
    vx::Log("Banner Ad Loaded. ");
    // Asked again here because ads may have been disabled between the request and the load.
    if (!adsDisabled() && bannerView) bannerView->Show();
  });
}

void AdManager::HandleOnAdFailedToLoad(const std::string& reason) {
  Post([this, reason] {
    vx::Log("Failed to load banner ad.");
    vx::Log("Ads: banner: " + reason);
    // Each failed load starts one new request 10 seconds later, so the tries go on for as long as
    // loads fail.
    StartCoroutine(RequestBannerWithDelay(10.f));
  });
}

// ---- interstitial ----

void AdManager::RequestInterstitial() {
  if (adsDisabled() || !network_) return;
  if (interstitial) interstitial->Destroy();
  interstitialOwner_ = network_->CreateInterstitial(kInterstitialUnit);
  interstitial = interstitialOwner_.get();
  interstitial->OnAdFailedToLoad.Subscribe(
      "failedToLoad", [this](const std::string& why) { HandleOnInterstitialAdFailedToLoad(why); });
  // No handler for a completed load is needed: IsInterstitialTime asks IsLoaded at the moment of
  // showing.
  interstitial->OnAdClosed.Subscribe("closed", [this] { HandleOnInterstitialAdClosed(); });
  interstitial->OnAdFailedToShow.Subscribe(
      "failedToShow", [this](const std::string& why) { HandleOnInterstitialAdFailedToShow(why); });
  interstitial->Load();
}

void AdManager::HandleOnInterstitialAdFailedToLoad(const std::string& reason) {
  Post([this, reason] {
    vx::Log("HandleOnInterstitialAdFailedToLoad");
    vx::Log("Ads: interstitial: " + reason);
    StartCoroutine(RequestInterstitialWithDelay(10.f));
  });
}

void AdManager::HandleOnInterstitialAdClosed() {
  Post([this] {
    vx::Log("HandleOnInterstitialAdClosed");
    // The replacement waits 10 seconds, while InterstitialOver lets the game go on without waiting
    // for it.
    StartCoroutine(RequestInterstitialWithDelay(10.f));
    InterstitialOver();
  });
}

void AdManager::HandleOnInterstitialAdFailedToShow(const std::string& reason) {
  // Nothing will ever close it, so the scene goes on as a close would take it.
  Post([this, reason] {
    vx::LogWarning("Ads: the interstitial failed to show (" + reason + "); going on");
    StartCoroutine(RequestInterstitialWithDelay(10.f));
    InterstitialOver();
  });
}

// The one way on after an interstitial, reached from its close, its failure to show and the watch.
// Whichever comes first clears the pending flag, so the scene is reset once per show. A review
// held back meanwhile is shown now.
void AdManager::InterstitialOver() {
  if (!interstitialPending_) return;  // already gone on (a late close after the watch gave up)
  interstitialPending_ = false;
  StartCoroutine(GameManager::Current->ResetSceneWithDelay(0.5f));
  if (reviewPending_) {
    reviewPending_ = false;
    GameManager::Current->rateManager->ShowReview();
  }
}

bool AdManager::IsInterstitialTime() const {
  // The interval must have passed completely: with one of 60 seconds and a last show at 12:00:00,
  // the answer is still no at 12:01:00 exactly.
  return !adsDisabled() && interstitial && interstitial->IsLoaded() &&
         lastInterstitialShowTime() + interstitialInterval < UtcNow();
}

void AdManager::ShowInterstitialIfItIsTime() {
  if (!IsInterstitialTime()) return;
  // Recorded at the attempt, so a show that fails also starts the interval over.
  SetLastInterstitialShowTime(UtcNow());
  // Set before Show, so that however soon a close or failure is handled, InterstitialOver finds
  // the flag and does not return early.
  interstitialPending_ = true;
  interstitial->Show();
  // The number ties the watch to this show; a watch left from an earlier one sees a different
  // number and ends.
  StartCoroutine(WatchInterstitialWithDelay(++interstitialShows_));
}

vx::Routine AdManager::WatchInterstitialWithDelay(int show) {
  // A network that never reports the close would leave the player on a screen with every panel
  // shut: once the ad has been off the screen for a while, go on without the report.
  double quiet = 0.0;
  while (interstitialPending_ && show == interstitialShows_) {
    co_await vx::WaitForSecondsRealtime(0.5);
    const bool onScreen = network_ && network_->showing() && network_->showing() == interstitial;
    // Only an unbroken time off the screen counts, in steps of 0.5: a limit of 3 seconds would
    // take six such checks in a row, and one sight of the ad starts the count over.
    quiet = onScreen ? 0.0 : quiet + 0.5;
    if (quiet >= kInterstitialQuietSeconds && interstitialPending_ && show == interstitialShows_) {
      vx::LogWarning("Ads: the interstitial never reported closed; going on");
      InterstitialOver();
    }
  }
}

void AdManager::RequestReviewWhenNoInterstitial() {
  // InterstitialOver picks the held review up, so it does not come up over the ad.
  if (interstitialPending_) {
    reviewPending_ = true;
    return;
  }
  GameManager::Current->rateManager->ShowReview();
}

// ---- rewarded video ----

void AdManager::RequestRewardedVideo() {
  if (rewardBasedVideo) rewardBasedVideo->Load(kRewardedUnit);
}

bool AdManager::IsIncentivizedAdAvailable() const { return rewardBasedVideo && rewardBasedVideo->IsLoaded(); }

void AdManager::PlayIncentivizedAd(IncentivizedType type) {
  // The purpose belongs to the video that shows: a request that shows nothing changes nothing.
  if (!IsIncentivizedAdAvailable()) return;
  scene().mainThread().Post([this, type] {
    // Checked again because the video may have been used or lost while this work waited in the
    // queue.
    if (!IsIncentivizedAdAvailable()) return;
    // Set before Show so that the reward finds its purpose.
    activeIncentivizedType = type;
    rewardBasedVideo->Show();
  });
}

void AdManager::HandleRewardBasedVideoFailedToLoad(const std::string& reason) {
  Post([this, reason] {
    vx::Log("Ads: rewarded video: " + reason);
    StartCoroutine(RequestRewardedWithDelay(10.f));
  });
}

void AdManager::HandleRewardBasedVideoClosed() {
  // Leaves activeIncentivizedType as it is, so a reward reported after the close still pays out.
  Post([this] { StartCoroutine(RequestRewardedWithDelay(10.f)); });
}

void AdManager::HandleRewardBasedVideoFailedToShow(const std::string& reason) {
  // A failed show uses the video up and no close follows: replace it as a close would.
  Post([this, reason] {
    vx::LogWarning("Ads: the rewarded video failed to show (" + reason + ")");
    activeIncentivizedType = static_cast<IncentivizedType>(0);
    StartCoroutine(RequestRewardedWithDelay(10.f));
  });
}

void AdManager::HandleRewardBasedVideoRewarded() {
  vx::Log("HandleRewardBasedVideoRewarded");
  Post([this] { GiveReward(); });
}

void AdManager::GiveReward() {
  // A rewarded video counts as an ad seen and puts the next interstitial off by a full interval.
  SetLastInterstitialShowTime(UtcNow());
  // One payout per shown video: a late or repeated reward event finds no purpose left.
  const IncentivizedType purpose = activeIncentivizedType;
  activeIncentivizedType = static_cast<IncentivizedType>(0);
  GameManager& gm = *GameManager::Current;
  LevelManager& level = *gm.levelManager;
  switch (purpose) {
    case IncentivizedType::Gemx3Multiplier:
      level.TakeGems(3);
      gm.panelManager->OpenUpgradePanel();
      break;
    case IncentivizedType::ExtraPurpleBox:
      level.SetPurpleBoxCount(SaturatingAdd(level.PurpleBoxCount(), 100));
      gm.ResetScene();
      break;
    case IncentivizedType::UpgradeHealth:
      // The cap is checked at payout, so a level already at its maximum stays there; the panel
      // refresh and the scene reset follow either way.
      if (!level.HealthLevelMaxed()) level.SetHealthLevel(level.HealthLevel() + 1);
      gm.panelManager->RefreshUpgradePanel(true, false, false);
      gm.ResetScene();
      break;
    case IncentivizedType::UpgradeDamage:
      if (!level.PowerLevelMaxed()) level.SetPowerLevel(level.PowerLevel() + 1);
      gm.panelManager->RefreshUpgradePanel(true, false, false);
      gm.ResetScene();
      break;
    default: break;
  }
}

vx::Routine AdManager::RequestBannerWithDelay(double seconds) { return RequestWithDelay(vx::AdKind::Banner, seconds); }

vx::Routine AdManager::RequestRewardedWithDelay(double seconds) {
  return RequestWithDelay(vx::AdKind::Rewarded, seconds);
}

vx::Routine AdManager::RequestInterstitialWithDelay(double seconds) {
  return RequestWithDelay(vx::AdKind::Interstitial, seconds);
}

// Notes when the request is due, waits, then makes it, unless StandRetries has replaced the kind's
// retries meanwhile.
vx::Routine AdManager::RequestWithDelay(vx::AdKind kind, double seconds) {
  Retries& r = retries_[static_cast<int>(kind)];
  // Copied before the wait: a routine started at epoch 0 finds 1 after a StandRetries and ends,
  // leaving the new due list untouched.
  const int epoch = r.epoch;
  const double due = scene().time().time + seconds;
  r.due.push_back(due);
  co_await vx::WaitForSeconds(seconds);
  if (epoch != r.epoch) co_return;
  // The entry must still be there, since StandRetries, which clears the list, also changes the
  // epoch. Of two equal times either may go.
  r.due.erase(std::find(r.due.begin(), r.due.end(), due));
  Request(kind);
}

void AdManager::Request(vx::AdKind kind) {
  switch (kind) {
    case vx::AdKind::Banner: RequestBanner(); break;
    case vx::AdKind::Interstitial: RequestInterstitial(); break;
    case vx::AdKind::Rewarded: RequestRewardedVideo(); break;
  }
}

std::vector<double> AdManager::retriesLeft(vx::AdKind kind) const {
  std::vector<double> left;
  // Turns due times into waits from now: due at 12 with the time at 9.5 leaves 2.5, and one
  // already past leaves 0.
  for (double due : retries_[static_cast<int>(kind)].due) left.push_back(std::max(0.0, due - scene().time().time));
  return left;
}

// Replaces the waiting retries of a kind with new ones, given as seconds from now, the form
// retriesLeft returns. An empty list just cancels them.
void AdManager::StandRetries(vx::AdKind kind, const std::vector<double>& seconds) {
  Retries& r = retries_[static_cast<int>(kind)];
  // Raised before the new routines start, so that they copy the new epoch and only the older ones
  // drop out.
  ++r.epoch;
  r.due.clear();
  for (double s : seconds) StartCoroutine(RequestWithDelay(kind, s));
}

}  // namespace vexa
