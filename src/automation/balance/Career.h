#pragma once
// One player's career: a fresh profile plays a range of levels in order, carrying its gems,
// upgrades and costumes from level to level, with a bot at the wheel and a policy between levels.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "automation/bot/Shopper.h"
#include "automation/bot/Skill.h"
#include "automation/replay/ReplayFile.h"

namespace vexa::balance {

struct CareerPlan {
  int firstLevel = 1;
  int lastLevel = 1;
  std::uint64_t seed = 1;
  // A tuning file (remote key -> text, as tuning.json), taken as the remote configuration; none:
  // the shipped values.
  std::optional<std::filesystem::path> tuning;
  std::string tuningName = "shipped";  // how the runs name it
  // The local ad network's settings as the tools take them (KEY=VALUE,...; "off": no network).
  std::string ads;
  bot::Policy policy;
  bot::Skill skill;
  std::string botName = "steer";
  int attempts = 3;  // a level lost this often is skipped, so the career covers the range
  double maxSeconds = 600.0;
  // Lost attempts kept as replays in this folder, at most `lossesPerLevel` a level, written
  // through `writeReplay` (empty on success, else why). Recording rebuilds each level from the
  // state its replay holds, so a sweep that records plays other layouts than one that does not.
  std::optional<std::filesystem::path> lossReplays;
  int lossesPerLevel = 3;
  std::function<std::string(const std::filesystem::path&, const replay::Replay&)> writeReplay;
};

// The name a lost attempt's replay takes: TUNING-seedS-levelL-attemptA.replay.gz, the tuning's
// name cut to letters, digits, '-', '_' and '.'.
std::string LossReplayName(const std::string& tuning, std::uint64_t seed, int level, int attempt);

// Plays the career, handing each attempt to `onAttempt` as it ends (one line of runs.jsonl).
// Empty on success, else why the career stopped.
std::string PlayCareer(const CareerPlan& plan, const std::function<void(const nlohmann::json&)>& onAttempt);

}  // namespace vexa::balance
