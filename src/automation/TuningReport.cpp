/*
 * Starts one scratch game, puts it on one level after another and reads the difficulty values and
 * the built track's traps into rows, which are then written as JSON or as a text table. A remote
 * configuration is checked first and must have been taken over by the game before a row is
 * computed. Both output forms pass their floats through the same shortest-decimal search, so they
 * show the same digits. The level range parser stands apart and only turns text into the two
 * bounds.
 */
#include "automation/TuningReport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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
#include "track/GroundManager.h"
#include "track_objects/Trap.h"

namespace vexa::tools {

namespace {
// The design's number as a JSON number (5.04, not 5.0399999).
double Short(float f) { return std::strtod(DesignText(f).c_str(), nullptr); }

// Where along the road the level's traps stand, read off the built track.
void FindTraps(vx::Transform& t, std::vector<float>& z) {
  // The walk goes through the whole subtree and adds to z in tree order, so the caller has to sort
  // before it can compare neighbours.
  if (t.gameObject().GetComponent<Trap>()) z.push_back(t.position().z);
  for (vx::Transform* c : t.children()) FindTraps(*c, z);
}
}  // namespace

// Tries one significant digit, then two and so on, and takes the first that reads back close
// enough. For 0.47499996 it tries 0.5, then 0.47, and stops at 0.475, which is one float step
// away.
std::string DesignText(float value) {
  // Infinity and NaN have no usable step size, so the comparison in the loop could not hold for
  // them.
  if (!std::isfinite(value)) return vx::ToText(value);
  // The distance to the next float of larger magnitude; it grows with the value, so the tolerance
  // is relative and not a fixed amount.
  const float ulp = std::nextafter(std::fabs(value), INFINITY) - std::fabs(value);
  for (int digits = 1; digits <= 9; ++digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
    const float back = std::strtof(buf, nullptr);
    if (std::fabs(back - value) <= 2.f * ulp) return vx::ToText(back);
  }
  return vx::ToText(value);
}

// With no remote configuration both checks are skipped. A range whose first level is above its
// last gives an empty list, not an error.
std::optional<std::vector<TuningRow>> ComputeTuning(const TuningRequest& req, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<std::vector<TuningRow>> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (req.remoteConfig) {
    // Reading and parsing come before the game starts, so that a bad file is reported with its
    // path and reason. The parsed result is dropped here, as the game gets the path through its
    // options.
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
  // The sink holds a reference to the local list, so the previous one must be put back before this
  // function returns. The captured lines are kept to explain a refused configuration.
  auto previous = vx::SetLogSink([&lines](std::string_view l) { lines.emplace_back(l); });
  GameOptions options;
  options.remoteConfig = req.remoteConfig;
  GameApp app(options);  // the first frame applies the configuration through the update handler
  vx::SetLogSink(previous);
  LevelManager& lm = *app.game().levelManager;
  // The game's debug text is the sign that the values arrived. If it differs, the first captured
  // line with the handler's prefix becomes the error, and a general message stands in when there
  // is none.
  if (req.remoteConfig && app.game().debug != "RemoteConfigs DONE!") {
    for (const auto& l : lines)
      if (l.rfind("RemoteConfigs: ", 0) == 0) return fail(l);
    return fail("remote configuration was not taken over");
  }

  std::vector<TuningRow> rows;
  for (int level = req.firstLevel; level <= req.lastLevel; ++level) {
    // One game serves the whole range, so the level and the relative level are set on each pass
    // before any value is read.
    lm.SetCurrentGameLevel(level);
    lm.CurrentRelativeLevel = req.relativeLevel;
    TuningRow row;
    row.level = level;
    row.IsBonusLevel = lm.IsBonusLevel();
    row.StackCountByLevel = lm.StackCountByLevel();
    row.ReferencePointByLevel = lm.ReferencePointByLevel();
    // Both ends count, which makes 101 draws, so the counts of a row add up to 101.
    for (int r = 0; r <= 100; ++r) {
      const int v = lm.BinPointForDraw(r);
      // A linear search in a vector keeps the strengths in order of first draw; a map would sort
      // them. Draws of 5, 5, 8 become (5, 2) and (8, 1).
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
    // The level as it builds; a frame lets the last level's track go.
    GameManager& gm = app.game();
    gm.ResetScene();
    app.Frame(1.0 / 60.0);
    std::vector<float> z;
    // Without a built track z stays empty and both trap numbers are 0.
    if (gm.groundManager->Stacks) FindTraps(gm.groundManager->Stacks->transform(), z);
    std::sort(z.begin(), z.end());
    // Taken before std::unique below, which leaves the elements past its new end unspecified.
    row.Traps = static_cast<int>(z.size());
    // Two traps of one segment stand a few units apart; segments are a stack length apart.
    const float apart = gm.groundManager->stackLength * 0.5f;
    // Needs z sorted, as only neighbours are compared. With a stack length of 40, traps at 100,
    // 104 and 140 count as two rows: 104 is within 20 of 100, while 140 is not.
    row.TrapRows = static_cast<int>(
        std::unique(z.begin(), z.end(), [&](float a, float b) { return std::fabs(a - b) < apart; }) - z.begin());
    rows.push_back(std::move(row));
  }
  return rows;
}

// The ordered type keeps the keys as listed here, and the strengths in the order of the row; plain
// json would sort them by name.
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
      {"TrapRows", row.TrapRows},
      {"Traps", row.Traps},
  };
}

// Everything is turned into text first, because a column's width is known only once its last cell
// is. The cells must follow the order of the header, which they match by position alone.
std::string FormatTable(const std::vector<TuningRow>& rows) {
  const std::vector<std::string> head{"level", "bonus", "stacks", "ref", "bin points (of 101 draws)", "enemy",
                                      "block%", "layers", "rows", "speed", "interval", "shot", "trap segments",
                                      "traps"};
  std::vector<std::vector<std::string>> cells{head};
  for (const TuningRow& r : rows) {
    // Draws of 5 sixty times and 8 forty-one times read "5x60 8x41".
    std::string bins;
    for (const auto& [value, count] : r.BinPointByLevel)
      bins += (bins.empty() ? "" : " ") + std::to_string(value) + "x" + std::to_string(count);
    cells.push_back({std::to_string(r.level), r.IsBonusLevel ? "yes" : "no", std::to_string(r.StackCountByLevel),
                     std::to_string(r.ReferencePointByLevel), bins, std::to_string(r.EnemyPointByLevel),
                     std::to_string(r.EnemyBlockPercentageByLevel), std::to_string(r.DynamicBoxMaxYCountByLevel),
                     std::to_string(r.DynamicBoxMaxZIntervalCountByLevel), DesignText(r.GamePointSpeedByLevel),
                     DesignText(r.EnemyAttackRateInterval), DesignText(r.EnemyBulletSpeed),
                     std::to_string(r.TrapRows), std::to_string(r.Traps)});
  }
  // Sized by the header, so a row may not have more cells than it.
  std::vector<std::size_t> width(head.size(), 0);
  for (const auto& row : cells)
    for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
  constexpr std::size_t kText = 4;  // the bin points read left to right; numbers line up on the right
  std::string out;
  for (const auto& row : cells) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      // The subtraction is unsigned and cannot wrap, since the width is the largest size in its
      // column.
      const std::string pad(width[c] - row[c].size(), ' ');
      line += (c ? "  " : "") + (c == kText ? row[c] + pad : pad + row[c]);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

// "3-10" gives 3 and 10, and "7" gives 7 and 7. "-5" and "3-" fail on their empty half, and
// "3-4-5" fails because its second half, "4-5", is not wholly a number.
std::optional<std::pair<int, int>> ParseLevelRange(const std::string& text) {
  auto number = [](std::string_view s) -> std::optional<int> {
    int v = 0;
    // from_chars skips no spaces and reports a number too large for int through ec, so such text
    // is refused, not clamped.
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
