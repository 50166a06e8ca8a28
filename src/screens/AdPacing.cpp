/*
 * Answers each ad and review question from the caller's facts; only the upgrade flags and the last
 * readiness seen persist between calls.
 */
#include "screens/AdPacing.h"

#include "shared/SafeMath.h"

namespace vexa {

bool AdPacing::OffersFreeUpgrade(bool power, int powerLevel, int healthLevel, int level, bool rewardedReady) const {
  // With no flags, power 2 and health 3 put the offer on power; a bought upgrade keeps it even if
  // the levels now point to the other card.
  const bool holdsOffer = power ? (flags_.powerUpgraded || (powerLevel < healthLevel && !flags_.healthUpgraded))
                                : (flags_.healthUpgraded || (powerLevel >= healthLevel && !flags_.powerUpgraded));
  return holdsOffer && level >= kFreeUpgradeLevel && rewardedReady && !flags_.rewardedWatched;
}

bool AdPacing::RewardedReadinessChanged(bool ready) {
  if (ready == rewardedReady_) return false;
  rewardedReady_ = ready;
  return true;
}

bool AdPacing::OffersTripledGems(GameStatus status, int level, float collectedGems, bool rewardedReady) {
  return status == GameStatus::Win && level >= kTripledGemsLevel && collectedGems > kTripledGemsOver && rewardedReady;
}

bool AdPacing::MayShowInterstitial(GameStatus status, int level, int firstAdLevel) {
  // With firstAdLevel 3, a win qualifies from level 4 and a loss from level 8.
  return (status == GameStatus::Win && level >= SaturatingAdd(firstAdLevel, kInterstitialAfterWin)) ||
         (status == GameStatus::Lose && level >= SaturatingAdd(firstAdLevel, kInterstitialAfterLoss));
}

bool AdPacing::AsksForReview(GameStatus status, int level) {
  return status == GameStatus::Win && level >= kReviewLevel;
}

}  // namespace vexa
