/*
 * Turns stored progress and tunable values into prices, rewards and difficulty numbers, and sells
 * upgrades for gems. Rewards gather as fractions in the public tallies until TakeGems truncates
 * them into the stored balances and clears the tallies. The getters bring a stored number into
 * range while the setters write what they are given, so the upgrade methods test a level's cap
 * before raising it. The curves read the stored level on each call.
 */
#include "progression/LevelManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "game/DataManager.h"
#include "game/GameManager.h"
#include "progression/StoredNumbers.h"
#include "screens/PanelManager.h"
#include "services/AdManager.h"
#include "shared/SafeMath.h"

namespace vexa {

// GameManager::Current and its dataManager must both be set before any stored number is read or
// written.
DataManager& LevelManager::data() const { return *GameManager::Current->dataManager; }

// ---- stored progress ----

int LevelManager::GemCount() const { return ReadStored(data(), stored::GemCount); }
void LevelManager::SetGemCount(int v) { data().SetInt(stored::GemCount.key, v); }
int LevelManager::PurpleBoxCount() const { return ReadStored(data(), stored::PurpleBoxCount); }
void LevelManager::SetPurpleBoxCount(int v) { data().SetInt(stored::PurpleBoxCount.key, v); }
int LevelManager::CurrentGameLevel() const { return ReadStored(data(), stored::CurrentGameLevel); }
void LevelManager::SetCurrentGameLevel(int v) { data().SetInt(stored::CurrentGameLevel.key, v); }
int LevelManager::PowerLevel() const { return ReadStored(data(), stored::PowerLevel); }
void LevelManager::SetPowerLevel(int v) { data().SetInt(stored::PowerLevel.key, v); }
int LevelManager::FireRateLevel() const { return ReadStored(data(), stored::FireRateLevel); }
void LevelManager::SetFireRateLevel(int v) { data().SetInt(stored::FireRateLevel.key, v); }
int LevelManager::HealthLevel() const { return ReadStored(data(), stored::HealthLevel); }
void LevelManager::SetHealthLevel(int v) { data().SetInt(stored::HealthLevel.key, v); }

// ---- upgrades ----

float LevelManager::PowerLevelDamage() const { return static_cast<float>(PowerLevel()); }

namespace {
float ShotInterval(float speedRatio, int fireRateLevel) {
  // With the initial ratio of 0.025, level 3 gives 0.325 and level 10 reaches the 0.15 floor.
  return std::max(0.15f, 0.4f - speedRatio * static_cast<float>(fireRateLevel));
}
}  // namespace

float LevelManager::FireRateLevelInterval() const {
  return ShotInterval(fireRateSpeedUpgradeRatio, FireRateLevel());
}

bool LevelManager::FireRateLevelMaxed() const {
  const int level = FireRateLevel();  // stored levels are read within 1..1000, so +1 is safe
  return ShotInterval(fireRateSpeedUpgradeRatio, level + 1) >= ShotInterval(fireRateSpeedUpgradeRatio, level);
}

bool LevelManager::PowerLevelMaxed() const { return PowerLevel() >= stored::PowerLevel.highest; }

bool LevelManager::HealthLevelMaxed() const { return HealthLevel() >= stored::HealthLevel.highest; }

float LevelManager::UpgradePrice(float starting, float ratio, int level) {
  float price = starting;
  // Level 1 skips the loop and pays the starting price; 200 at ratio 1.5 becomes 450 at level 3.
  for (int i = 1; i < level; ++i) price *= ratio;
  return price;
}

// Rounding up charges 338 for a price of 337.5.
int LevelManager::RoundedPrice(float price) { return TruncateToInt(std::ceil(price)); }

float LevelManager::PowerLevelCost() const {
  return UpgradePrice(startingPowerCost, powerLevelCostUpgradeRatio, PowerLevel());
}
float LevelManager::FireRateLevelCost() const {
  return UpgradePrice(startingFirerateCost, fireRateCostUpgradeRatio, FireRateLevel());
}
float LevelManager::HealthLevelCost() const {
  return UpgradePrice(startingHealthCost, healthCostUpgradeRatio, HealthLevel());
}

float LevelManager::EarnMultiplier() const {
  // Level 1 earns exactly 1; with rc_er at 0.05, level 21 earns double.
  return rc_er() * static_cast<float>(CurrentGameLevel() - 1) + 1.f;
}

// Only Police uses count; the other kinds add one item per call. With a multiplier of 2, three
// Police items add 18 gems. Purple boxes go to a tally of their own.
void LevelManager::CollectGems(EarnedType type, int count) {
  const float m = EarnMultiplier();
  switch (type) {
    case EarnedType::Police:
      CollectedGemCount += m * 3.f * static_cast<float>(count);
      policeEarnedCount += count;
      break;
    case EarnedType::Enemy:
      CollectedGemCount += m * 5.f;
      ++enemyEarnedCount;
      break;
    case EarnedType::Bin:
      CollectedGemCount += m * 2.f;
      ++binEarnedCount;
      break;
    case EarnedType::Box:
      CollectedGemCount += m;
      ++boxEarnedCount;
      break;
    case EarnedType::PurpleBox:
      CollectedPurpleBoxCount += m;
      ++purpleBoxEarnedCount;
      break;
  }
}

void LevelManager::ResetCollectedGems() {
  CollectedGemCount = 0.f;
  CollectedPurpleBoxCount = 0.f;
  policeEarnedCount = enemyEarnedCount = binEarnedCount = boxEarnedCount = purpleBoxEarnedCount = 0;
}

void LevelManager::TakeGems(int multiplier) {
  // The multiplier applies to gems alone, and before truncation: a tally of 3.5 tripled adds 10,
  // not 9. Clearing the tallies afterwards keeps a second call from paying again.
  SetGemCount(SaturatingAdd(GemCount(), TruncateToInt(CollectedGemCount * static_cast<float>(multiplier))));
  SetPurpleBoxCount(SaturatingAdd(PurpleBoxCount(), TruncateToInt(CollectedPurpleBoxCount)));
  ResetCollectedGems();
}

void LevelManager::UpgradePowerLevel() {
  // One more level would be stored past the cap and read back as the cap: gems for nothing.
  if (PowerLevelMaxed()) return;
  GameManager& gm = *GameManager::Current;
  const int price = RoundedPrice(PowerLevelCost());
  // Short of gems, this only asks for a video; balance and level are left as they are here.
  if (GemCount() < price) {
    gm.adManager->PlayIncentivizedAd(IncentivizedType::UpgradeDamage);
    return;
  }
  // The price is fixed before the level rises, since PowerLevelCost reads the stored level and
  // would then return the next price.
  SetGemCount(GemCount() - price);
  SetPowerLevel(PowerLevel() + 1);
  gm.panelManager->RefreshUpgradePanel(false, true, false);
  gm.ResetScene();
}

void LevelManager::UpgradeHealthLevel() {
  if (HealthLevelMaxed()) return;
  GameManager& gm = *GameManager::Current;
  const int price = RoundedPrice(HealthLevelCost());
  if (GemCount() < price) {
    gm.adManager->PlayIncentivizedAd(IncentivizedType::UpgradeHealth);
    return;
  }
  SetGemCount(GemCount() - price);
  SetHealthLevel(HealthLevel() + 1);
  gm.panelManager->RefreshUpgradePanel(false, false, true);
  gm.ResetScene();
}

void LevelManager::UpgradeFireRateLevel() {
  if (PowerLevel() <= 1) return;
  // At the interval's floor another level would take gems for nothing.
  if (FireRateLevelMaxed()) return;
  // Charged only when affordable, like the other upgrades: a balance must never go negative.
  const int price = RoundedPrice(FireRateLevelCost());
  if (GemCount() < price) return;
  SetGemCount(GemCount() - price);
  SetFireRateLevel(FireRateLevel() + 1);
}

// ---- difficulty curves ----

bool LevelManager::IsBonusLevel() const { return (CurrentGameLevel() + 1) % 4 == 0; }

int LevelManager::StackCountByLevel() const {
  const int level = CurrentGameLevel();
  // Levels 1 and 2 get 2 and 3. Level 3 is a bonus level and gets 4, whatever rc_msc says; later
  // normal levels use their own number up to rc_msc.
  const int n = level < 3 ? level + 1 : level;
  if (IsBonusLevel()) return 4;
  return std::min(n, rc_msc());
}

int LevelManager::ReferencePointByLevel() const {
  return static_cast<int>(
      TruncateToInt(rc_bpir() * static_cast<float>(CurrentGameLevel()) + static_cast<float>(rc_srp())));
}

int LevelManager::BinPointByLevel() { return BinPointForDraw(scene().random().Range(0, 101)); }

int LevelManager::BinPointForDraw(int r) const {
  const int ref = ReferencePointByLevel();
  const int half = TruncateToInt(std::ceil(static_cast<float>(ref) * 0.5f));
  // With rc_rle on and a nonzero relative level, no draw doubles the strength, and the halved
  // share grows from draws up to 33 to draws up to 66.
  if (rc_rle() != 0 && CurrentRelativeLevel != 0) {
    const int halvedUpTo = CurrentRelativeLevel == 1 ? 33 : 66;
    return r <= halvedUpTo ? half : ref;
  }
  // At a reference of 11, draws 0 to 25 give 22, 26 to 50 give 6 and the rest 11.
  if (r <= 25) return SaturatingAdd(ref, ref);
  if (r <= 50) return half;
  return ref;
}

int LevelManager::EnemyPointByLevel() const {
  return TruncateToInt(std::ceil(static_cast<float>(ReferencePointByLevel()) * 0.5f));
}

int LevelManager::EnemyBlockPercentageByLevel() const {
  const int level = CurrentGameLevel();
  // At the default rc_fel of 100 the percentage jumps from 0 straight to 35; a threshold of 20
  // would start at 20 and climb.
  return level < rc_fel() ? 0 : std::min(level, 35);
}

int LevelManager::DynamicBoxMaxYCountByLevel() const { return CurrentGameLevel() > rc_bmyc3l() ? 3 : 2; }

int LevelManager::DynamicBoxMaxZIntervalCountByLevel() const {
  return CurrentGameLevel() >= rc_bmzc2l() ? 4 : 3;
}

float LevelManager::GamePointSpeedByLevel() const {
  return std::min(7.f, static_cast<float>(CurrentGameLevel()) / 25.f + 5.f);
}

float LevelManager::EnemyAttackRateInterval() const {
  return std::max(0.25f, static_cast<float>(CurrentGameLevel()) * -0.025f + 1.25f);
}

float LevelManager::EnemyBulletSpeed() const {
  // The maximum acts as a floor: speed stays 12.5 through level 51, then climbs 0.15 per level
  // with no upper limit here.
  return std::max(12.5f, 5.f + 0.15f * static_cast<float>(CurrentGameLevel() - 1));
}

}  // namespace vexa
