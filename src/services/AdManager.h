#pragma once
// Advertisements and their rewards. It starts the outside services at launch, decides when an
// interstitial may show and pays a completed rewarded video by its purpose. No ad network is
// connected yet: no ad is ever loaded, so rewarded videos and interstitials report not available.
#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "shared/GameTypes.h"

namespace vx {
class InterstitialAd;
class RewardedVideoAd;
}  // namespace vx

namespace vexa {

class AdManager : public vx::Behaviour {
 public:
  // The one ad manager; a later copy removes itself.
  static AdManager* instance;

  vx::Duration interstitialInterval = std::chrono::seconds(41);
  // Loaded ads from the ad network; none while no network is connected.
  vx::InterstitialAd* interstitial = nullptr;
  vx::RewardedVideoAd* rewardBasedVideo = nullptr;
  // 0: no purpose yet.
  IncentivizedType activeIncentivizedType = static_cast<IncentivizedType>(0);

  vx::DateTime lastInterstitialShowTime() const;
  void SetLastInterstitialShowTime(vx::DateTime t);
  bool adsDisabled() const;
  void SetAdsDisabled(bool v);

  void Init();
  void LogAchievedLevelEvent(int level);
  void RequestBanner();
  void RequestRewardedVideo();
  void DestroyBanner();
  bool IsIncentivizedAdAvailable() const;
  void PlayIncentivizedAd(IncentivizedType type);
  void GiveReward();
  bool IsInterstitialTime() const;
  void ShowInterstitialIfItIsTime();

  // Ad network events; each hands its work to the main thread.
  void HandleRewardBasedVideoFailedToLoad();
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoRewarded();
  void HandleOnInterstitialAdFailedToLoad();
  void HandleOnInterstitialAdClosed();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ActivateSocialSdk();
  void RequestInterstitial();
  vx::Routine RequestRewardedWithDelay(float seconds);
  vx::Routine RequestInterstitialWithDelay(float seconds);
  vx::DateTime UtcNow() const { return scene().clock().UtcNow(); }
  bool duplicate_ = false;
};

}  // namespace vexa
