#pragma once
// The stored numbers of the player's progress with the values the game can reach. A profile is
// outside input (edited by hand, written by an older build, damaged): a number outside its range
// is read as the nearest value in range, or as the default where no nearest value makes sense.
#include <climits>

#include "crowd/PlayerManager.h"
#include "progression/TuningTable.h"

namespace vexa {

class DataManager;

// Upgrades past this level change nothing a player could notice; prices are long out of reach.
inline constexpr int kMaxUpgradeLevel = 1000;
inline constexpr int kCostumeCount = 22;

struct StoredNumber {
  const char* key;
  int defaultValue;
  int lowest;
  int highest;
  // Out of range: the nearest end when true, else the default.
  bool clamp;
};

namespace stored {
inline constexpr StoredNumber GemCount{"GemCount", 300, 0, INT_MAX, true};
inline constexpr StoredNumber PurpleBoxCount{"PurpleBoxCount", 0, 0, INT_MAX, true};
inline constexpr StoredNumber CurrentGameLevel{"CurrentGameLevel", 1, 1, kMaxLevel, true};
inline constexpr StoredNumber PowerLevel{"PowerLevel", 1, 1, kMaxUpgradeLevel, true};
inline constexpr StoredNumber FireRateLevel{"FireRateLevel", 3, 1, kMaxUpgradeLevel, true};
// The crowd at the start of a level: never more than the cap.
inline constexpr StoredNumber HealthLevel{"HealthLevel", 1, 1, kCrowdCap, true};
// A costume number outside the table is no costume: the default one, which is always owned.
inline constexpr StoredNumber CostumeID{"CostumeID", 1, 1, kCostumeCount, false};
inline constexpr StoredNumber givenGiftCount{"givenGiftCount", 0, 0, INT_MAX, true};

inline constexpr StoredNumber kAll[] = {GemCount,  PurpleBoxCount, CurrentGameLevel, PowerLevel,
                                        FireRateLevel, HealthLevel, CostumeID, givenGiftCount};
}  // namespace stored

// The stored value brought into range (logged once per key); the default when the key is missing.
int ReadStored(const DataManager& data, const StoredNumber& n);

}  // namespace vexa
