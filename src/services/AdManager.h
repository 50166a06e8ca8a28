#pragma once
// Advertisements and their rewards. It starts the outside services at launch, keeps a banner, an
// interstitial and a rewarded video loaded, decides when an interstitial may show and pays a
// completed rewarded video by its purpose. The ad network's events come on its own thread; every
// handler only hands its work to the main thread.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/services/AdNetwork.h"
#include "shared/GameTypes.h"

namespace vx {
class MainThreadQueue;
}

namespace vexa {

class AdManager : public vx::Behaviour {
 public:
  // The one ad manager; a later copy removes itself.
  static AdManager* instance;

  static constexpr const char* kBannerUnit = "vexa-banner-bottom";
  static constexpr const char* kInterstitialUnit = "vexa-interstitial";
  static constexpr const char* kRewardedUnit = "vexa-rewarded";
  // Real seconds an interstitial may stay off the screen without reporting closed before the
  // game goes on as if it had closed.
  static constexpr double kInterstitialQuietSeconds = 5.0;

  vx::Duration interstitialInterval = std::chrono::seconds(41);
  // The current banner and interstitial, replaced at each request (owned by the network's handles below).
  vx::Ad* bannerView = nullptr;
  vx::Ad* interstitial = nullptr;
  // The network's single rewarded video, taken once the network is initialised.
  vx::Ad* rewardBasedVideo = nullptr;
  // Purpose of the rewarded video on screen; 0 (no purpose) once it has paid.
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
  // Asks for the review prompt once no interstitial is on its way: at once, or when it closes.
  void RequestReviewWhenNoInterstitial();
  // An interstitial was shown and has not closed yet: the scene waits for it.
  bool interstitialPending() const { return interstitialPending_; }
  // Game seconds left of each request waiting to ask the network again for an ad of `kind`.
  std::vector<double> retriesLeft(vx::AdKind kind) const;
  // Replaces the requests waiting for `kind` with ones due in these many seconds (a replay's game
  // taking over where the recorded one stood).
  void StandRetries(vx::AdKind kind, const std::vector<double>& seconds);

  // Ad network events; each hands its work to the main thread.
  void HandleOnAdLoaded();
  void HandleOnAdFailedToLoad(const std::string& reason);
  void HandleRewardBasedVideoFailedToLoad(const std::string& reason);
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoFailedToShow(const std::string& reason);
  void HandleRewardBasedVideoRewarded();
  void HandleOnInterstitialAdFailedToLoad(const std::string& reason);
  void HandleOnInterstitialAdFailedToShow(const std::string& reason);
  void HandleOnInterstitialAdClosed();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ActivateSocialSdk();
  void RequestInterstitial();
  void OnAdsInitialized(const vx::AdapterStatusMap& adapters);
  // The interstitial is over (closed, failed to show or gone quiet): the scene goes on.
  void InterstitialOver();
  vx::Routine RequestBannerWithDelay(double seconds);
  vx::Routine RequestRewardedWithDelay(double seconds);
  vx::Routine RequestInterstitialWithDelay(double seconds);
  vx::Routine RequestWithDelay(vx::AdKind kind, double seconds);
  void Request(vx::AdKind kind);
  vx::Routine WatchInterstitialWithDelay(int show);
  vx::DateTime UtcNow() const { return scene().clock().UtcNow(); }
  void Post(std::function<void()> work);

  bool duplicate_ = false;
  std::shared_ptr<vx::Ad> bannerOwner_;
  std::shared_ptr<vx::Ad> interstitialOwner_;
  vx::AdNetwork* network_ = nullptr;
  vx::MainThreadQueue* queue_ = nullptr;
  bool interstitialPending_ = false;
  bool reviewPending_ = false;
  int interstitialShows_ = 0;
  // Per kind: when each waiting request is due (game time), and a count that StandRetries moves on
  // to call off the ones waiting before it.
  struct Retries {
    std::vector<double> due;
    int epoch = 0;
  };
  std::array<Retries, 3> retries_;
};

}  // namespace vexa
