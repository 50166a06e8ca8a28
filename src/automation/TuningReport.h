#pragma once
// The difficulty numbers of a range of levels, computed by the real LevelManager on a scratch
// profile (with a remote configuration applied through the real update handler). Used by
// `vexa-sim tuning` and by the tests that hold the curves to their table.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vexa::tools {

struct TuningRow {
  int level = 0;
  bool IsBonusLevel = false;
  int StackCountByLevel = 0;
  int ReferencePointByLevel = 0;
  // Each possible bin strength with how many of the 101 draws give it, in order of first draw.
  std::vector<std::pair<int, int>> BinPointByLevel;
  int EnemyPointByLevel = 0;
  int EnemyBlockPercentageByLevel = 0;
  int DynamicBoxMaxYCountByLevel = 0;
  int DynamicBoxMaxZIntervalCountByLevel = 0;
  float GamePointSpeedByLevel = 0.f;
  float EnemyAttackRateInterval = 0.f;
  float EnemyBulletSpeed = 0.f;
  // The trap schedule as the level builds: road segments given to traps, and the traps on them
  // (two on a segment once a level is 8 past the first trap level).
  int TrapRows = 0;
  int Traps = 0;
};

struct TuningRequest {
  int firstLevel = 1;
  int lastLevel = 100;
  int relativeLevel = 0;
  std::optional<std::filesystem::path> remoteConfig;
};

// The rows, or nullopt with the reason in `error` (unreadable or malformed configuration).
std::optional<std::vector<TuningRow>> ComputeTuning(const TuningRequest& request, std::string* error);

// One JSON object: "level" and the property names as keys; BinPointByLevel as outcome -> count.
nlohmann::ordered_json ToJson(const TuningRow& row);
// A readable table with a header line, each column as wide as its widest cell.
std::string FormatTable(const std::vector<TuningRow>& rows);
// The shortest decimal within two units in the last place of a float: the value the game meant
// before float arithmetic rounded it (0.475, not 0.47499996), exact to a float's precision.
std::string DesignText(float value);
// "A-B" or "A" to a level range; nullopt when malformed or not 1 <= A <= B.
std::optional<std::pair<int, int>> ParseLevelRange(const std::string& text);

}  // namespace vexa::tools
