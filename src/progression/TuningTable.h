#pragma once
// The eighteen remotely tunable values in one table: key, kind, default, the range that keeps the
// game playable, and what each one does. The index, the defaults, the accessors of LevelManager
// and the remote update all come from this list; docs/tuning.md explains the ranges.
#include <array>
#include <cmath>
#include <cstddef>
#include <type_traits>

namespace vexa {

// Highest level number the game keeps; a stored level above it reads as this one.
inline constexpr int kMaxLevel = 100000;

// X(property, remote key, stored key, kind, default, lowest, highest, meaning), in the order an
// update takes them over. Only rc_ebprbpc is stored under another key than its remote one. A level
// threshold at or below 1 means "from the first level on".
#define VEXA_TUNING_VALUES(X)                                                                              \
  X(rc_fel, "rc_fel", "rc_fel", int, 100, -kMaxLevel, kMaxLevel, "first level at which enemy blocks can appear")     \
  X(rc_bmzc2l, "rc_bmzc2l", "rc_bmzc2l", int, 15, -kMaxLevel, kMaxLevel, "from this level box walls have 4 rows")    \
  X(rc_bmyc3l, "rc_bmyc3l", "rc_bmyc3l", int, 20, -kMaxLevel, kMaxLevel, "above this level box walls have 3 layers") \
  X(rc_bwoel, "rc_bwoel", "rc_bwoel", int, 0, -kMaxLevel, kMaxLevel, "from this level box walls span the full road") \
  X(rc_binwoel, "rc_binwoel", "rc_binwoel", int, 50, -kMaxLevel, kMaxLevel,                                          \
    "from this level (above 4) bin rows fill all five lanes")                                               \
  X(rc_ts, "rc_ts", "rc_ts", float, 1.2f, 0.25f, 4.f, "game time scale")                                    \
  X(rc_er, "rc_er", "rc_er", float, 0.05f, 0.f, 1.f, "growth of the reward multiplier per level")           \
  X(rc_sh, "rc_sh", "rc_sh", float, 1.f, 0.f, 100.f, "kept, not used by the game")                          \
  X(rc_srp, "rc_srp", "rc_srp", int, 2, 0, 100, "base strength of bins and enemy blocks")                   \
  X(rc_fal, "rc_fal", "rc_fal", int, 3, -kMaxLevel, kMaxLevel, "first level that may show an interstitial")          \
  X(rc_lm, "rc_lm", "rc_lm", int, 3, 0, 100, "kept, not used by the game")                                  \
  X(rc_bpir, "rc_bpir", "rc_bpir", float, 1.f, 0.f, 10.f, "strength added per level to bins and blocks")    \
  X(rc_ebprbpc, "rc_ebprbpc", "rc_bprbpc", float, 0.95f, 0.f, 3.f, "extra bin strength per extra runner")   \
  X(rc_msc, "rc_msc", "rc_msc", int, 10, 1, 30, "most road segments in a normal level")                     \
  X(rc_af, "rc_af", "rc_af", int, 1, 0, 1, "1: runners fire on their own; 0: only while pressed")           \
  X(rc_rle, "rc_rle", "rc_rle", int, 1, 0, 2, "eased levels after losses (1: all, 2: not box walls)")       \
  X(rc_ftl, "rc_ftl", "rc_ftl", int, 8, -kMaxLevel, kMaxLevel, "first level with a trap")                            \
  X(rc_fcl, "rc_fcl", "rc_fcl", int, 2, -kMaxLevel, kMaxLevel, "first level with counter gates")

enum class Tuning : std::size_t {
#define VEXA_TUNING_INDEX(name, ...) name,
  VEXA_TUNING_VALUES(VEXA_TUNING_INDEX)
#undef VEXA_TUNING_INDEX
};

struct TuningValue {
  const char* property;   // e.g. "rc_ebprbpc"
  const char* remoteKey;  // key in the remote configuration
  const char* prefKey;    // key in the preference store
  bool isFloat;
  float defaultValue;
  float lowest;  // the playable range, both ends included
  float highest;
  const char* meaning;

  // NaN is never in range.
  constexpr bool InRange(double v) const { return v >= lowest && v <= highest; }
};

inline constexpr std::array kTuningTable{
#define VEXA_TUNING_ENTRY(name, remote, stored, kind, def, lo, hi, meaning) \
  TuningValue{#name, remote, stored, std::is_same_v<kind, float>, def, lo, hi, meaning},
    VEXA_TUNING_VALUES(VEXA_TUNING_ENTRY)
#undef VEXA_TUNING_ENTRY
};

inline constexpr std::size_t kTuningCount = kTuningTable.size();

constexpr const TuningValue& TuningOf(Tuning t) { return kTuningTable[static_cast<std::size_t>(t)]; }

}  // namespace vexa
