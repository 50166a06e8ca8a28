#pragma once
// Turns the attempts of many careers into per-level statistics a designer reads: win rates,
// durations, crowds, deaths by cause and the economy, per tuning file; flags levels outside a
// target band and lists the levels where tuning files differ most.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vexa::balance {

// Levels from..to (to 0: no end) should be won this share of attempts.
struct Band {
  int fromLevel = 1;
  int toLevel = 0;
  double low = 0.0, high = 1.0;
};

// "1-10:0.7-0.9,11-:0.4-0.8"; nullopt (and why) when the text does not read.
std::optional<std::vector<Band>> ParseBands(const std::string& text, std::string* why = nullptr);
inline constexpr const char* kDefaultBands = "1-10:0.7-0.9,11-:0.4-0.8";

struct Tuning {
  std::string name;
  nlohmann::json values = nlohmann::json::object();  // what the file sets (remote key -> text)
};

struct SummarySettings {
  int firstLevel = 1, lastLevel = 1;
  std::uint64_t firstSeed = 1, lastSeed = 1;
  std::string policy = "none", skill = "expert", bot = "steer";
  // What played, knob by knob ({"skill": {...}, "policy": {...}, "maxSeconds": ...}), so that a
  // broken sweep can be resumed from its folder alone.
  nlohmann::json player = nlohmann::json::object();
  // The designer's targets as a --targets file gave them (the report has the genre's defaults).
  nlohmann::json targets = nlohmann::json::object();
  std::string ads;  // the ad network's settings text ("off": none; empty: its defaults)
  int attempts = 3;
  std::vector<Band> bands;
  std::vector<Tuning> tunings;  // in the order given

  nlohmann::json ToJson() const;
  static std::optional<SummarySettings> FromJson(const nlohmann::json& j, std::string* why = nullptr);
};

// Linear interpolation between the closest ranks (p in [0, 1]); nullopt for no values.
std::optional<double> Percentile(std::vector<double> values, double p);

// Puts runs in the order the files list them: tuning file (as given), seed, level, attempt.
void SortRuns(const SummarySettings& settings, std::vector<nlohmann::json>& runs);

// The summary of these runs (lines of runs.jsonl, in any order): the same runs give the same
// JSON whatever order they come in.
nlohmann::json Summarize(const SummarySettings& settings, std::vector<nlohmann::json> runs);
// One row per tuning file and level.
std::string SummaryCsv(const nlohmann::json& summary);

}  // namespace vexa::balance
