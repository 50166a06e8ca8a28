#pragma once
// The balance sweep: careers (one per seed per tuning file) played by copies of the tool on
// several cores, their attempts gathered, and the folder a designer reads written out.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "automation/balance/Summary.h"
#include "automation/bot/Shopper.h"
#include "automation/bot/Skill.h"

namespace vexa::balance {

struct Shard {
  int index = 1, count = 1;  // the index-th of count slices, from 1
};

struct SweepOptions {
  SummarySettings settings;
  // One per entry of settings.tunings; none: the shipped values.
  std::vector<std::optional<std::filesystem::path>> tuningFiles;
  bot::Skill skill;    // settings.skill names it
  bot::Policy policy;  // settings.policy names it
  double maxSeconds = 600.0;
  int jobs = 1;
  Shard shard;
  std::filesystem::path out;
  // The program that plays one career: `program balance-career ...`.
  std::filesystem::path program;
  bool report = true;
};

// A tuning file as tuning.json holds it (remote key -> text); nullopt and why when it does not read.
std::optional<Tuning> ReadTuning(const std::filesystem::path& file, std::string* why);

// Plays the sweep (this shard of it) and writes the folder. Empty on success, else why not.
std::string RunSweep(const SweepOptions& options);

// Combines shard folders of one sweep into `out`. Empty on success, else why not.
std::string MergeSweeps(const std::vector<std::filesystem::path>& dirs, const std::filesystem::path& out, bool report);

// runs.jsonl, summary.json, summary.csv and sweep.json in `out`, then report.html.
std::string WriteSweep(const std::filesystem::path& out, const SummarySettings& settings, std::vector<nlohmann::json> runs,
                       const std::vector<Shard>& shards, bool report);

// Draws report.html from summary.json in `dir` with the charting script; empty on success.
std::string RenderReport(const std::filesystem::path& dir);

}  // namespace vexa::balance
