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
  // Keeps the careers runs.jsonl in `out` holds to the end of the range and plays the others.
  bool resume = false;
  // Lost attempts kept as replays in out/replays, the first this many a level and tuning (by
  // seed, then attempt), listed in out/replays/index.json; 0: none.
  int lossesPerLevel = 0;
};
inline constexpr int kMaxLossesPerLevel = 1000;

// The options of the sweep whose folder this is, to continue it (--resume); nullopt and why when
// the folder holds none.
std::optional<SweepOptions> ResumeOptions(const std::filesystem::path& dir, std::string* why);

// A tuning file as tuning.json holds it (remote key -> text); nullopt and why when it does not read.
std::optional<Tuning> ReadTuning(const std::filesystem::path& file, std::string* why);

// Plays the sweep (this shard of it) and writes the folder. Empty when the folder was written,
// else why not. Careers that failed are listed in `failed` (and in summary.json); the others'
// figures are written all the same.
std::string RunSweep(const SweepOptions& options, std::string* failed);

// Combines shard folders of one sweep into `out`. Empty on success, else why not.
std::string MergeSweeps(const std::vector<std::filesystem::path>& dirs, const std::filesystem::path& out, bool report);

// runs.jsonl, summary.json, summary.csv and sweep.json in `out`, then report.html; a sweep that keeps
// `lossesPerLevel` losses a level says so in sweep.json, for a resume.
std::string WriteSweep(const std::filesystem::path& out, const SummarySettings& settings, std::vector<nlohmann::json> runs,
                       const std::vector<Shard>& shards, bool report,
                       const nlohmann::json& failures = nlohmann::json::array(), int lossesPerLevel = 0);

// Draws report.html from summary.json in `dir` with the charting script; empty on success.
std::string RenderReport(const std::filesystem::path& dir);

}  // namespace vexa::balance
