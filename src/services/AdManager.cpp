#include "services/AdManager.h"

#include "game/DataManager.h"
#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/services/AdsService.h"
#include "platform/services/Services.h"
#include "progression/LevelManager.h"
#include "screens/PanelManager.h"

namespace vexa {

AdManager* AdManager::instance = nullptr;

namespace {
DataManager& Data() { return *GameManager::Current->dataManager; }
vx::Services* Svc() { return GameManager::Current ? GameManager::Current->services : nullptr; }
}  // namespace

void AdManager::Awake() {
  if (instance && instance != this) {
    duplicate_ = true;
    scene().Destroy(&gameObject());
    return;
  }
  instance = this;
}

void AdManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void AdManager::Start() {
  if (duplicate_) return;
  Init();
  // No ad network is connected: nothing is loaded, and the ad paths report not available.
  vx::Log("Ads: no ad network available; banners, interstitials and rewarded videos are not available");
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
  return Data().GetDate("lastInterstitialShowTime", UtcNow());
}
void AdManager::SetLastInterstitialShowTime(vx::DateTime t) { Data().SetDate("lastInterstitialShowTime", t); }
bool AdManager::adsDisabled() const { return Data().GetBool("adsDisabled", false); }
void AdManager::SetAdsDisabled(bool v) { Data().SetBool("adsDisabled", v, true); }

void AdManager::RequestBanner() {
  if (adsDisabled()) return;
  vx::Log("Banner requested: no ad network available");
}

void AdManager::DestroyBanner() {}

void AdManager::RequestInterstitial() {
  // Nothing to load from while no ad network is connected.
}

void AdManager::RequestRewardedVideo() {}

bool AdManager::IsIncentivizedAdAvailable() const { return rewardBasedVideo && rewardBasedVideo->IsLoaded(); }

void AdManager::PlayIncentivizedAd(IncentivizedType type) {
  activeIncentivizedType = type;
  if (!IsIncentivizedAdAvailable()) return;
  scene().mainThread().Post([this] {
    if (IsIncentivizedAdAvailable()) rewardBasedVideo->Show();
  });
}

void AdManager::GiveReward() {
  SetLastInterstitialShowTime(UtcNow());
  GameManager& gm = *GameManager::Current;
  LevelManager& level = *gm.levelManager;
  switch (activeIncentivizedType) {
    case IncentivizedType::Gemx3Multiplier:
      level.TakeGems(3);
      gm.panelManager->OpenUpgradePanel();
      break;
    case IncentivizedType::ExtraPurpleBox:
      level.SetPurpleBoxCount(level.PurpleBoxCount() + 100);
      gm.ResetScene();
      break;
    case IncentivizedType::UpgradeHealth:
      level.SetHealthLevel(level.HealthLevel() + 1);
      gm.panelManager->RefreshUpgradePanel(true, false, false);
      gm.ResetScene();
      break;
    case IncentivizedType::UpgradeDamage:
      level.SetPowerLevel(level.PowerLevel() + 1);
      gm.panelManager->RefreshUpgradePanel(true, false, false);
      gm.ResetScene();
      break;
    default: break;
  }
}

bool AdManager::IsInterstitialTime() const {
  return !adsDisabled() && interstitial && interstitial->IsLoaded() &&
         lastInterstitialShowTime() + interstitialInterval < UtcNow();
}

void AdManager::ShowInterstitialIfItIsTime() {
  if (!IsInterstitialTime()) return;
  SetLastInterstitialShowTime(UtcNow());
  interstitial->Show();
}

void AdManager::HandleRewardBasedVideoFailedToLoad() {
  scene().mainThread().Post([this] { StartCoroutine(RequestRewardedWithDelay(10.f)); });
}

void AdManager::HandleRewardBasedVideoClosed() {
  scene().mainThread().Post([this] { StartCoroutine(RequestRewardedWithDelay(10.f)); });
}

void AdManager::HandleRewardBasedVideoRewarded() {
  vx::Log("HandleRewardBasedVideoRewarded");
  scene().mainThread().Post([this] { GiveReward(); });
}

void AdManager::HandleOnInterstitialAdFailedToLoad() {
  scene().mainThread().Post([this] {
    vx::Log("HandleOnInterstitialAdFailedToLoad");
    StartCoroutine(RequestInterstitialWithDelay(10.f));
  });
}

void AdManager::HandleOnInterstitialAdClosed() {
  scene().mainThread().Post([this] {
    vx::Log("HandleOnInterstitialAdClosed");
    StartCoroutine(RequestInterstitialWithDelay(10.f));
    StartCoroutine(GameManager::Current->ResetSceneWithDelay(0.5f));
  });
}

vx::Routine AdManager::RequestRewardedWithDelay(float seconds) {
  co_await vx::WaitForSeconds(seconds);
  RequestRewardedVideo();
}

vx::Routine AdManager::RequestInterstitialWithDelay(float seconds) {
  co_await vx::WaitForSeconds(seconds);
  RequestInterstitial();
}

}  // namespace vexa
