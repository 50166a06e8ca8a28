#include "automation/TuningReport.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "assets/GameApp.h"
#include "game/GameManager.h"
#include "platform/core/FloatText.h"
#include "platform/core/Log.h"
#include "platform/services/Analytics.h"
#include "platform/storage/DataFile.h"
#include "progression/LevelManager.h"

namespace vexa::tools {

namespace {
// The shortest text that reads back as the same float, as a JSON number (5.04, not 5.0399999).
double Short(float f) { return std::strtod(vx::ToText(f).c_str(), nullptr); }
}  // namespace

std::optional<std::vector<TuningRow>> ComputeTuning(const TuningRequest& req, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<std::vector<TuningRow>> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (req.remoteConfig) {
    const vx::DataFileRead read = vx::ReadDataFile(*vx::PrefFileSystem::Posix(), *req.remoteConfig,
                                                   vx::kSettingsMaxBytes);
    if (!read.ok())
      return fail("cannot read remote configuration " + req.remoteConfig->string() +
                  (read.problem.empty() ? "" : ": " + read.problem));
    std::string why;
    if (!vx::Analytics::ParseRemoteConfig(read.text, &why))
      return fail("remote configuration " + req.remoteConfig->string() + ": " + why);
  }

  // Quiet while the scratch game starts: only the rows matter here.
  std::vector<std::string> lines;
  auto previous = vx::SetLogSink([&lines](std::string_view l) { lines.emplace_back(l); });
  GameOptions options;
  options.remoteConfig = req.remoteConfig;
  GameApp app(options);  // the first frame applies the configuration through the update handler
  vx::SetLogSink(previous);
  LevelManager& lm = *app.game().levelManager;
  if (req.remoteConfig && app.game().debug != "RemoteConfigs DONE!") {
    for (const auto& l : lines)
      if (l.rfind("RemoteConfigs: ", 0) == 0) return fail(l);
    return fail("remote configuration was not taken over");
  }

  std::vector<TuningRow> rows;
  for (int level = req.firstLevel; level <= req.lastLevel; ++level) {
    lm.SetCurrentGameLevel(level);
    lm.CurrentRelativeLevel = req.relativeLevel;
    TuningRow row;
    row.level = level;
    row.IsBonusLevel = lm.IsBonusLevel();
    row.StackCountByLevel = lm.StackCountByLevel();
    row.ReferencePointByLevel = lm.ReferencePointByLevel();
    for (int r = 0; r <= 100; ++r) {
      const int v = lm.BinPointForDraw(r);
      auto it = std::find_if(row.BinPointByLevel.begin(), row.BinPointByLevel.end(),
                             [v](const auto& p) { return p.first == v; });
      if (it == row.BinPointByLevel.end())
        row.BinPointByLevel.emplace_back(v, 1);
      else
        ++it->second;
    }
    row.EnemyPointByLevel = lm.EnemyPointByLevel();
    row.EnemyBlockPercentageByLevel = lm.EnemyBlockPercentageByLevel();
    row.DynamicBoxMaxYCountByLevel = lm.DynamicBoxMaxYCountByLevel();
    row.DynamicBoxMaxZIntervalCountByLevel = lm.DynamicBoxMaxZIntervalCountByLevel();
    row.GamePointSpeedByLevel = lm.GamePointSpeedByLevel();
    row.EnemyAttackRateInterval = lm.EnemyAttackRateInterval();
    row.EnemyBulletSpeed = lm.EnemyBulletSpeed();
    rows.push_back(std::move(row));
  }
  return rows;
}

nlohmann::ordered_json ToJson(const TuningRow& row) {
  nlohmann::ordered_json bins = nlohmann::ordered_json::object();
  for (const auto& [value, count] : row.BinPointByLevel) bins[std::to_string(value)] = count;
  return {
      {"level", row.level},
      {"IsBonusLevel", row.IsBonusLevel},
      {"StackCountByLevel", row.StackCountByLevel},
      {"ReferencePointByLevel", row.ReferencePointByLevel},
      {"BinPointByLevel", bins},
      {"EnemyPointByLevel", row.EnemyPointByLevel},
      {"EnemyBlockPercentageByLevel", row.EnemyBlockPercentageByLevel},
      {"DynamicBoxMaxYCountByLevel", row.DynamicBoxMaxYCountByLevel},
      {"DynamicBoxMaxZIntervalCountByLevel", row.DynamicBoxMaxZIntervalCountByLevel},
      {"GamePointSpeedByLevel", Short(row.GamePointSpeedByLevel)},
      {"EnemyAttackRateInterval", Short(row.EnemyAttackRateInterval)},
      {"EnemyBulletSpeed", Short(row.EnemyBulletSpeed)},
  };
}

std::string FormatTable(const std::vector<TuningRow>& rows) {
  std::string out;
  char line[256];
  std::snprintf(line, sizeof line, "%5s %5s %6s %4s  %-26s %5s %6s %6s %5s %6s %8s %6s\n", "level", "bonus",
                "stacks", "ref", "bin points (of 101 draws)", "enemy", "block%", "layers", "rows", "speed",
                "interval", "shot");
  out += line;
  for (const TuningRow& r : rows) {
    std::string bins;
    for (const auto& [value, count] : r.BinPointByLevel) {
      if (!bins.empty()) bins += ' ';
      bins += std::to_string(value) + "x" + std::to_string(count);
    }
    std::snprintf(line, sizeof line, "%5d %5s %6d %4d  %-26s %5d %6d %6d %5d %6s %8s %6s\n", r.level,
                  r.IsBonusLevel ? "yes" : "no", r.StackCountByLevel, r.ReferencePointByLevel, bins.c_str(),
                  r.EnemyPointByLevel, r.EnemyBlockPercentageByLevel, r.DynamicBoxMaxYCountByLevel,
                  r.DynamicBoxMaxZIntervalCountByLevel, vx::ToText(r.GamePointSpeedByLevel).c_str(),
                  vx::ToText(r.EnemyAttackRateInterval).c_str(), vx::ToText(r.EnemyBulletSpeed).c_str());
    out += line;
  }
  return out;
}

std::optional<std::pair<int, int>> ParseLevelRange(const std::string& text) {
  auto number = [](std::string_view s) -> std::optional<int> {
    int v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
  };
  const auto dash = text.find('-');
  const auto a = number(std::string_view(text).substr(0, dash));
  const auto b = dash == std::string::npos ? a : number(std::string_view(text).substr(dash + 1));
  if (!a || !b || *a < 1 || *b < *a) return std::nullopt;
  return std::pair{*a, *b};
}

}  // namespace vexa::tools
