#pragma once
// The ad network as the game sees it: the loaded state and showing of an interstitial and of a
// rewarded video. No ad network is connected yet, so nothing provides these and no ad is ever
// loaded; the game's ad manager then reports ads as not available.
namespace vx {

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
};

class RewardedVideoAd {
 public:
  virtual ~RewardedVideoAd() = default;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
};

}  // namespace vx
