#pragma once
// When the screens offer a rewarded video, let an interstitial through, or ask for a review.
// Decided from plain facts (the status, the level, the tally, whether a video is ready), so the
// rules hold without a widget; whether an ad is loaded and the interstitial's own interval stay
// with the ad manager.
#include "shared/GameTypes.h"

namespace vexa {

class AdPacing {
 public:
  // The flags of the last explicit upgrade refresh: after a paid upgrade the free offer stays on
  // the upgrade just bought, after a rewarded one it is gone, until the level ends.
  struct UpgradeFlags {
    bool rewardedWatched = false, powerUpgraded = false, healthUpgraded = false;
  };

  // The first levels with the free upgrade offer, the tripled gems and the review prompt.
  static constexpr int kFreeUpgradeLevel = 4;
  static constexpr int kTripledGemsLevel = 3;
  static constexpr int kReviewLevel = 4;
  // The tally the tripled gems need to beat.
  static constexpr float kTripledGemsOver = 10.f;
  // An interstitial may follow from these many levels past the first ad level, after a win or a loss.
  static constexpr int kInterstitialAfterWin = 1;
  static constexpr int kInterstitialAfterLoss = 5;

  void Remember(UpgradeFlags flags) { flags_ = flags; }
  // A level's end: the next refresh starts from no flags.
  void Forget() { flags_ = {}; }
  const UpgradeFlags& flags() const { return flags_; }

  // Whether the upgrade card the player cannot afford carries the free video offer: on the
  // upgrade just bought, else on the lower level (health when they are equal), never right after
  // a rewarded upgrade.
  bool OffersFreeUpgrade(bool power, int powerLevel, int healthLevel, int level, bool rewardedReady) const;

  // True when the rewarded video's readiness differs from the last call's: the offers follow it.
  bool RewardedReadinessChanged(bool ready);

  // The tripled gems on the game-over screen: a won level from kTripledGemsLevel on with a tally
  // over kTripledGemsOver and a video ready.
  static bool OffersTripledGems(GameStatus status, int level, float collectedGems, bool rewardedReady);
  // Whether continuing to `level` (already raised after a win) may show an interstitial;
  // `firstAdLevel` is the remote rc_fal.
  static bool MayShowInterstitial(GameStatus status, int level, int firstAdLevel);
  // The review prompt on leaving a level that ended with `status`, once the new level number
  // reaches kReviewLevel: after a win.
  static bool AsksForReview(GameStatus status, int level);

 private:
  UpgradeFlags flags_;
  bool rewardedReady_ = false;
};

}  // namespace vexa
