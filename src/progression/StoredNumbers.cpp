/*
 * Reads one stored number and hands back a value inside its range, leaving the stored one
 * untouched.
 */
#include "progression/StoredNumbers.h"

#include <algorithm>
#include <string>

#include "game/DataManager.h"
#include "platform/core/Log.h"

namespace vexa {

int ReadStored(const DataManager& data, const StoredNumber& n) {
  const int v = data.GetInt(n.key, n.defaultValue);
  if (v >= n.lowest && v <= n.highest) return v;
  // A GemCount of -5 reads as 0, but a CostumeID of 40 reads as its default 1, not as 22.
  const int used = n.clamp ? std::clamp(v, n.lowest, n.highest) : n.defaultValue;
  if (data.FirstWarning(n.key))
    vx::LogWarning(std::string("Prefs: stored ") + n.key + " = " + std::to_string(v) + " is outside " +
                   std::to_string(n.lowest) + ".." + std::to_string(n.highest) + "; using " + std::to_string(used));
  return used;
}

}  // namespace vexa
