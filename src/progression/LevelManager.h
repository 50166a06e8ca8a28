#pragma once
// Progression and tuning: balances, level number, upgrades and prices, the per-level reward
// tally, the level-dependent difficulty numbers and the remotely tunable values. Every stored
// value is read from and written to the preference store on each access; nothing is cached.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Scene.h"
#include "progression/TuningTable.h"
#include "shared/GameTypes.h"

namespace vexa {

class DataManager;

class LevelManager : public vx::Behaviour {
 public:
  // Public fields.
  int trappedPlayerSpawnPercentage = 150;
  // Health of one runner at creation.
  int HealthLevelPoint = 1;
  std::string rcTestString;
  float CollectedGemCount = 0.f;
  float CollectedPurpleBoxCount = 0.f;
  int CurrentRelativeLevel = 0;
  int policeEarnedCount = 0;
  int enemyEarnedCount = 0;
  int binEarnedCount = 0;
  int boxEarnedCount = 0;
  int purpleBoxEarnedCount = 0;

  // Stored progress.
  int GemCount() const;
  void SetGemCount(int v);
  int PurpleBoxCount() const;
  void SetPurpleBoxCount(int v);
  int CurrentGameLevel() const;
  void SetCurrentGameLevel(int v);
  int PowerLevel() const;
  void SetPowerLevel(int v);
  int FireRateLevel() const;
  void SetFireRateLevel(int v);
  int HealthLevel() const;
  void SetHealthLevel(int v);

  // Upgrade effects and prices (prices unrounded; shown and charged rounded up).
  float PowerLevelDamage() const;
  float FireRateLevelInterval() const;
  // True once the shot interval sits at its floor: another fire-rate level would change nothing.
  bool FireRateLevelMaxed() const;
  // True at the highest level the profile keeps (kMaxUpgradeLevel, the crowd cap for health):
  // that upgrade is not for sale, and a free one from a video is not granted.
  bool PowerLevelMaxed() const;
  bool HealthLevelMaxed() const;
  float PowerLevelCost() const;
  float FireRateLevelCost() const;
  float HealthLevelCost() const;
  // starting × ratio^(level − 1), one single-precision multiplication per level above 1.
  static float UpgradePrice(float starting, float ratio, int level);
  static int RoundedPrice(float price);

  // Reward tally.
  float EarnMultiplier() const;
  void CollectGems(EarnedType type, int count = 1);
  void ResetCollectedGems();
  void TakeGems(int multiplier);
  void UpgradePowerLevel();
  void UpgradeHealthLevel();
  void UpgradeFireRateLevel();

  // Difficulty curves; L is the stored level at the time of the call.
  bool IsBonusLevel() const;
  int StackCountByLevel() const;
  int ReferencePointByLevel() const;
  // One draw r in 0..100 from the shared generator, then BinPointForDraw(r).
  int BinPointByLevel();
  // The bin strength the rule gives for the draw r (0..100) at the current level and counter.
  int BinPointForDraw(int r) const;
  int EnemyPointByLevel() const;
  int EnemyBlockPercentageByLevel() const;
  int DynamicBoxMaxYCountByLevel() const;
  int DynamicBoxMaxZIntervalCountByLevel() const;
  float GamePointSpeedByLevel() const;
  float EnemyAttackRateInterval() const;
  float EnemyBulletSpeed() const;
  float earnRatioByLevel() const { return rc_er(); }
  int referencePointDifference() const { return rc_srp(); }

  // Remote tuning values: the stored value when it is in its playable range, else the default.
#define VEXA_TUNING_ACCESSOR(name, remote, stored, kind, ...) kind name() const;
  VEXA_TUNING_VALUES(VEXA_TUNING_ACCESSOR)
#undef VEXA_TUNING_ACCESSOR
  // Its text form, as the remote-update trail writes it ("2", "1.2").
  std::string TuningText(const TuningValue& v) const;

  // Subscribes the remote update handler to the analytics service.
  void Init();
  void MyOnRemoteConfigsUpdateFunction();

 private:
  DataManager& data() const;
  // The stored value if it is in range; otherwise the default, logged once per key.
  float Valid(const TuningValue& v) const;

  float powerLevelCostUpgradeRatio = 1.5f;
  float fireRateSpeedUpgradeRatio = 0.025f;
  float fireRateCostUpgradeRatio = 1.5f;
  float healthUpgradeRatio = 1.0f;
  float healthCostUpgradeRatio = 2.0f;
  float startingPowerCost = 200.f;
  float startingFirerateCost = 100.f;
  float startingHealthCost = 100.f;
};

// Parses a remote text as a decimal number; nullopt when it is not one (the error in `why`).
std::optional<double> ParseDecimal(std::string_view text, std::string* why = nullptr);

}  // namespace vexa
