// When the screens offer a video, let an interstitial through or ask for a review: the rules on
// their own, with no widget and no ad network.
#include <gtest/gtest.h>

#include <climits>

#include "screens/AdPacing.h"

namespace vexa {
namespace {

using Flags = AdPacing::UpgradeFlags;

// Each row starts with a new pacing object, stores the flags first and then asks twice, with true
// for power and false for health. No row expects both answers to be true: the offer sits on one
// card or on neither.
TEST(AdPacing, TheFreeUpgradeSitsOnTheLowerLevelOrTheOneJustBoughtFromLevelFourWithAVideo) {
  struct Case {
    Flags flags;
    int power, health, level;
    bool ready, onPower, onHealth;
    const char* why;
  };
  // The inner braces fill the flags by position, and the second one is powerUpgraded, as the next
  // test reads back. Reordering the struct's fields would change what these rows mean without a
  // compile error.
  const Case cases[] = {
      {{}, 2, 2, 4, true, false, true, "equal levels: health"},
      {{}, 1, 2, 4, true, true, false, "power lower"},
      {{}, 3, 2, 4, true, false, true, "health lower"},
      {{false, true, false}, 3, 2, 4, true, true, false, "power just bought, though higher"},
      {{false, false, true}, 1, 5, 4, true, false, true, "health just bought, though higher"},
      {{true, false, false}, 1, 2, 9, true, false, false, "right after a rewarded upgrade"},
      {{}, 1, 2, 3, true, false, false, "level three is too early"},
      {{}, 1, 2, 4, false, false, false, "no video ready"},
  };
  for (const Case& c : cases) {
    AdPacing pacing;
    pacing.Remember(c.flags);
    EXPECT_EQ(pacing.OffersFreeUpgrade(true, c.power, c.health, c.level, c.ready), c.onPower) << c.why;
    EXPECT_EQ(pacing.OffersFreeUpgrade(false, c.power, c.health, c.level, c.ready), c.onHealth) << c.why;
  }
}

// Power 3 stands above health 2, so only the remembered flag can hold the offer on power. The same
// numbers give it to health once the flag is forgotten.
TEST(AdPacing, ALevelsEndForgetsTheFlagsOfTheLastRefresh) {
  AdPacing pacing;
  pacing.Remember({false, true, false});
  EXPECT_TRUE(pacing.flags().powerUpgraded);
  EXPECT_TRUE(pacing.OffersFreeUpgrade(true, 3, 2, 5, true));
  pacing.Forget();
  EXPECT_FALSE(pacing.flags().powerUpgraded);
  EXPECT_FALSE(pacing.OffersFreeUpgrade(true, 3, 2, 5, true)) << "back on the lower level";
  EXPECT_TRUE(pacing.OffersFreeUpgrade(false, 3, 2, 5, true));
}

// The call keeps the last readiness it was given and answers whether the new one differs, so these
// four lines depend on their order.
TEST(AdPacing, TheOffersFollowEachChangeOfTheVideosReadinessOnce) {
  AdPacing pacing;
  EXPECT_FALSE(pacing.RewardedReadinessChanged(false)) << "none ready at first";
  EXPECT_TRUE(pacing.RewardedReadinessChanged(true));
  EXPECT_FALSE(pacing.RewardedReadinessChanged(true));
  EXPECT_TRUE(pacing.RewardedReadinessChanged(false));
}

// Each refused row breaks a single condition, and the first row sits just inside the limits: level
// 3 and 10.5 gems pass, while exactly 10 gems do not.
TEST(AdPacing, TripledGemsNeedAWinFromLevelThreeMoreThanTenGemsAndAVideo) {
  struct Case {
    GameStatus status;
    int level;
    float gems;
    bool ready, offered;
  };
  const Case cases[] = {
      {GameStatus::Win, 3, 10.5f, true, true},    {GameStatus::Win, 2, 50.f, true, false},
      {GameStatus::Win, 3, 10.f, true, false},    {GameStatus::Lose, 9, 50.f, true, false},
      {GameStatus::Win, 9, 50.f, false, false},   {GameStatus::Playing, 9, 50.f, true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AdPacing::OffersTripledGems(c.status, c.level, c.gems, c.ready), c.offered)
        << "level " << c.level << ", " << c.gems << " gems";
}

// With a first ad level of 3, a win counts from 3 + 1 = 4 and a loss from 3 + 5 = 8. The rows at 3
// and 7 are the last refused levels.
TEST(AdPacing, InterstitialsFollowAWinFromOneLevelAndALossFromFiveLevelsPastTheFirstAdLevel) {
  struct Case {
    GameStatus status;
    int level, firstAdLevel;
    bool mayShow;
  };
  // In the last two rows a wrapped sum would be negative, hence below the level, and the
  // interstitial would be let through.
  const Case cases[] = {
      {GameStatus::Win, 4, 3, true},      {GameStatus::Win, 3, 3, false},   {GameStatus::Lose, 8, 3, true},
      {GameStatus::Lose, 7, 3, false},    {GameStatus::Waiting, 50, 3, false}, {GameStatus::Win, 1, 0, true},
      // The remote value is outside input: the sum saturates instead of wrapping to a negative level.
      {GameStatus::Win, INT_MAX - 1, INT_MAX, false}, {GameStatus::Lose, INT_MAX - 1, INT_MAX - 2, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AdPacing::MayShowInterstitial(c.status, c.level, c.firstAdLevel), c.mayShow)
        << "level " << c.level << ", first ad level " << c.firstAdLevel;
}

// The loss and the wait are asked at level 9, well past the limit, so only the status can refuse
// them.
TEST(AdPacing, TheReviewIsAskedForOnLeavingAWonLevelForLevelFourOrLater) {
  EXPECT_TRUE(AdPacing::AsksForReview(GameStatus::Win, 4));
  EXPECT_FALSE(AdPacing::AsksForReview(GameStatus::Win, 3));
  EXPECT_FALSE(AdPacing::AsksForReview(GameStatus::Lose, 9));
  EXPECT_FALSE(AdPacing::AsksForReview(GameStatus::Waiting, 9));
}

}  // namespace
}  // namespace vexa
