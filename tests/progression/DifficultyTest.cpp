// The difficulty curves, checked through the same path as `vexa-sim tuning --json`.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "assets/GameApp.h"
#include "automation/TuningReport.h"
#include "game/GameManager.h"
#include "progression/LevelManager.h"

namespace vexa {
namespace {

// One level's expected values. twice, normal and half are point values a bin can carry, not their
// weights; layers and rows go with the Y and Z box counts.
struct Expected {
  int level;
  bool bonus;
  int stacks, ref, twice, normal, half, enemy, blockPct, layers, rows;
  float speed, interval, shotSpeed;
};

// The balance sheet at default tuning.
const Expected kDefaultTable[] = {
    {1, false, 2, 3, 6, 3, 2, 2, 0, 2, 3, 5.04f, 1.225f, 12.5f},
    {2, false, 3, 4, 8, 4, 2, 2, 0, 2, 3, 5.08f, 1.2f, 12.5f},
    {3, true, 4, 5, 10, 5, 3, 3, 0, 2, 3, 5.12f, 1.175f, 12.5f},
    {4, false, 4, 6, 12, 6, 3, 3, 0, 2, 3, 5.16f, 1.15f, 12.5f},
    {5, false, 5, 7, 14, 7, 4, 4, 0, 2, 3, 5.2f, 1.125f, 12.5f},
    {6, false, 6, 8, 16, 8, 4, 4, 0, 2, 3, 5.24f, 1.1f, 12.5f},
    {7, true, 4, 9, 18, 9, 5, 5, 0, 2, 3, 5.28f, 1.075f, 12.5f},
    {8, false, 8, 10, 20, 10, 5, 5, 0, 2, 3, 5.32f, 1.05f, 12.5f},
    {9, false, 9, 11, 22, 11, 6, 6, 0, 2, 3, 5.36f, 1.025f, 12.5f},
    {10, false, 10, 12, 24, 12, 6, 6, 0, 2, 3, 5.4f, 1.0f, 12.5f},
    {11, true, 4, 13, 26, 13, 7, 7, 0, 2, 3, 5.44f, 0.975f, 12.5f},
    {12, false, 10, 14, 28, 14, 7, 7, 0, 2, 3, 5.48f, 0.95f, 12.5f},
    {15, true, 4, 17, 34, 17, 9, 9, 0, 2, 4, 5.6f, 0.875f, 12.5f},
    {21, false, 10, 23, 46, 23, 12, 12, 0, 3, 4, 5.84f, 0.725f, 12.5f},
    {40, false, 10, 42, 84, 42, 21, 21, 0, 3, 4, 6.6f, 0.25f, 12.5f},
    {52, false, 10, 54, 108, 54, 27, 27, 0, 3, 4, 7.0f, 0.25f, 12.65f},
    {100, false, 10, 102, 204, 102, 51, 51, 35, 3, 4, 7.0f, 0.25f, 19.85f},
};

// Runs the tool's computation and sends each row through JSON text and back, so the tests see what
// a reader of the output would. A failure is recorded without stopping and gives an empty vector,
// so check the size before indexing when the request may fail.
std::vector<nlohmann::ordered_json> ToolRows(const tools::TuningRequest& req) {
  std::string error;
  auto rows = tools::ComputeTuning(req, &error);
  EXPECT_TRUE(rows) << error;
  std::vector<nlohmann::ordered_json> out;
  if (rows)
    for (const auto& r : *rows) out.push_back(nlohmann::ordered_json::parse(tools::ToJson(r).dump()));
  return out;
}

// A remote configuration file in a fresh temp folder, removed with the object.
struct ConfigFile {
  // The process id keeps test processes apart, but two objects in one process share the folder:
  // keep just one alive at a time, or the first destructor removes the other's file.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vexa-tuning-" + std::to_string(::getpid()));
  std::filesystem::path path = dir / "remote.json";
  explicit ConfigFile(const std::string& json) {
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // tool reads it.
    std::ofstream(path) << json;
  }
  ~ConfigFile() { std::filesystem::remove_all(dir); }
};

TEST(Difficulty, ToolReproducesTheDefaultBalanceSheet) {
  // Levels 1 to 100, eased mode at 0, no configuration file; the row of level n is at n - 1.
  const auto rows = ToolRows({1, 100, 0, std::nullopt});
  ASSERT_EQ(rows.size(), 100u);
  for (const Expected& e : kDefaultTable) {
    SCOPED_TRACE("level " + std::to_string(e.level));
    const auto& j = rows[e.level - 1];
    EXPECT_EQ(j["level"], e.level);
    EXPECT_EQ(j["IsBonusLevel"], e.bonus);
    EXPECT_EQ(j["StackCountByLevel"], e.stacks);
    EXPECT_EQ(j["ReferencePointByLevel"], e.ref);
    // The weights 26, 25 and 50 sum to 101, the span drawn from. Insertion order counts when
    // ordered_json objects are compared, so the bins must come out as double, half, normal. Level
    // 1 has reference 3: 6 at 26, 2 at 25, 3 at 50.
    nlohmann::ordered_json bins = nlohmann::ordered_json::object();
    bins[std::to_string(e.twice)] = 26;
    bins[std::to_string(e.half)] = 25;
    bins[std::to_string(e.normal)] = 50;
    EXPECT_EQ(j["BinPointByLevel"], bins);
    EXPECT_EQ(j["EnemyPointByLevel"], e.enemy);
    EXPECT_EQ(j["EnemyBlockPercentageByLevel"], e.blockPct);
    EXPECT_EQ(j["DynamicBoxMaxYCountByLevel"], e.layers);
    EXPECT_EQ(j["DynamicBoxMaxZIntervalCountByLevel"], e.rows);
    EXPECT_FLOAT_EQ(j["GamePointSpeedByLevel"].get<float>(), e.speed);
    EXPECT_FLOAT_EQ(j["EnemyAttackRateInterval"].get<float>(), e.interval);
    EXPECT_FLOAT_EQ(j["EnemyBulletSpeed"].get<float>(), e.shotSpeed);
  }
  EXPECT_EQ(rows[0].dump().find("\"BinPointByLevel\":{\"6\":26,\"2\":25,\"3\":50}") != std::string::npos, true);
  // Compared as text, since a parsed float would hide a long spelling such as 5.0399999.
  EXPECT_EQ(rows[0]["GamePointSpeedByLevel"].dump(), "5.04");
}

TEST(Difficulty, ThresholdsAroundTheDefaultTuning) {
  const auto rows = ToolRows({1, 100, 0, std::nullopt});
  // Takes the 1-based level; the explicit return type hands back a reference instead of a copy.
  auto at = [&](int level) -> const nlohmann::ordered_json& { return rows[level - 1]; };
  EXPECT_EQ(at(20)["DynamicBoxMaxYCountByLevel"], 2);
  EXPECT_EQ(at(21)["DynamicBoxMaxYCountByLevel"], 3);
  EXPECT_EQ(at(14)["DynamicBoxMaxZIntervalCountByLevel"], 3);
  EXPECT_EQ(at(15)["DynamicBoxMaxZIntervalCountByLevel"], 4);
  EXPECT_EQ(at(99)["EnemyBlockPercentageByLevel"], 0);
  EXPECT_EQ(at(100)["EnemyBlockPercentageByLevel"], 35);
  // The interval falls by 0.025 a level from 1.25: 0.275 at 39, then 0.25 at 40, where the sheet
  // stays.
  EXPECT_FLOAT_EQ(at(39)["EnemyAttackRateInterval"].get<float>(), 0.275f);
  // Level 51 is the last at the base speed; the sheet has 12.65 at 52, and 0.15 more per level
  // from there gives 19.85 at 100.
  EXPECT_FLOAT_EQ(at(51)["EnemyBulletSpeed"].get<float>(), 12.5f);
  EXPECT_FLOAT_EQ(at(49)["GamePointSpeedByLevel"].get<float>(), 6.96f);
  // 5 + 0.04 x 50 reaches the cap of 7 exactly.
  EXPECT_FLOAT_EQ(at(50)["GamePointSpeedByLevel"].get<float>(), 7.f);
  for (int l = 1; l <= 100; ++l) EXPECT_EQ(at(l)["IsBonusLevel"], (l + 1) % 4 == 0) << l;
}

TEST(Difficulty, EasedModeAfterLossesHalvesAndNeverDoubles) {
  for (int relative : {1, 2}) {
    SCOPED_TRACE(relative);
    const auto rows = ToolRows({1, 100, relative, std::nullopt});
    // Out of a total weight of 101, eased step 1 gives the halved value 34 and step 2 gives it 67;
    // the rest goes to the plain reference.
    const int halved = relative == 1 ? 34 : 67;
    for (int level : {1, 5, 40, 100}) {
      const auto& j = rows[level - 1];
      const int ref = j["ReferencePointByLevel"];
      // Rounded up: reference 7 at level 5 gives 4.
      const int half = (ref + 1) / 2;
      nlohmann::ordered_json bins = nlohmann::ordered_json::object();
      bins[std::to_string(half)] = halved;
      bins[std::to_string(ref)] = 101 - halved;
      EXPECT_EQ(j["BinPointByLevel"], bins) << "level " << level;
    }
  }
  // rc_rle 0 switches the eased mode off.
  ConfigFile off(R"({"rc_rle": "0"})");
  // Eased step 2 is asked for, yet the bins are those of normal play.
  const auto rows = ToolRows({1, 1, 2, off.path});
  EXPECT_EQ(rows[0]["BinPointByLevel"].dump(), R"({"6":26,"2":25,"3":50})");
}

TEST(Difficulty, RemoteTuningReshapesTheCurves) {
  ConfigFile cfg(R"({"rc_msc": "3", "rc_fel": "10", "rc_bpir": "1.5", "rc_srp": "2", "rc_bmyc3l": "5",
                     "rc_bmzc2l": "30"})");
  const auto rows = ToolRows({1, 40, 0, cfg.path});
  ASSERT_EQ(rows.size(), 40u);
  auto at = [&](int level) -> const nlohmann::ordered_json& { return rows[level - 1]; };
  EXPECT_EQ(at(12)["StackCountByLevel"], 3);
  EXPECT_EQ(at(15)["StackCountByLevel"], 4) << "bonus levels are not capped";
  EXPECT_EQ(at(2)["StackCountByLevel"], 3);
  EXPECT_EQ(at(3)["ReferencePointByLevel"], 6) << "1.5 x 3 + 2 = 6.5, truncated";
  EXPECT_EQ(at(3)["EnemyPointByLevel"], 3);
  EXPECT_EQ(at(9)["EnemyBlockPercentageByLevel"], 0);
  EXPECT_EQ(at(10)["EnemyBlockPercentageByLevel"], 10);
  // The percentages fit the level number held to at most 35: 10 at level 10, 35 at level 36.
  EXPECT_EQ(at(36)["EnemyBlockPercentageByLevel"], 35);
  EXPECT_EQ(at(5)["DynamicBoxMaxYCountByLevel"], 2);
  // The two thresholds differ: with rc_bmyc3l at 5 the third layer comes one level later, at 6,
  // while rc_bmzc2l at 30 takes effect at 30 itself.
  EXPECT_EQ(at(6)["DynamicBoxMaxYCountByLevel"], 3);
  EXPECT_EQ(at(29)["DynamicBoxMaxZIntervalCountByLevel"], 3);
  EXPECT_EQ(at(30)["DynamicBoxMaxZIntervalCountByLevel"], 4);
  // Speed and enemy fire do not depend on tuning.
  EXPECT_FLOAT_EQ(at(1)["GamePointSpeedByLevel"].get<float>(), 5.04f);
}

TEST(Difficulty, ToolRejectsAMalformedConfiguration) {
  // In turn: not an object, a value of the wrong kind, no JSON at all, and text that isn't a
  // number.
  for (const char* bad : {"[1, 2]", "{\"rc_msc\": [3]}", "not json", "{\"rc_bpir\": \"abc\"}"}) {
    SCOPED_TRACE(bad);
    ConfigFile cfg(bad);
    std::string error;
    EXPECT_FALSE(tools::ComputeTuning({1, 1, 0, cfg.path}, &error));
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  EXPECT_FALSE(tools::ComputeTuning({1, 1, 0, "/nonexistent/remote.json"}, &error));
}

TEST(Difficulty, ToolListsTheTrapScheduleAsTheLevelsBuildIt) {
  // level -> trap segments, traps: the first trap at rc_ftl, a second segment 4 levels on, two
  // traps a segment 8 levels on; bonus levels have none.
  struct Row {
    int level, segments, traps;
  };
  // With the first trap at 8, level 12 has two segments of one trap and level 16 two of two,
  // making 4. Levels 7, 11 and 15 are bonus levels.
  const Row shipped[] = {{7, 0, 0}, {8, 1, 1}, {11, 0, 0}, {12, 2, 2}, {15, 0, 0}, {16, 2, 4}, {40, 2, 4}};
  const auto rows = ToolRows({1, 40, 0, std::nullopt});
  for (const Row& r : shipped) {
    EXPECT_EQ(rows[r.level - 1]["TrapRows"], r.segments) << r.level;
    EXPECT_EQ(rows[r.level - 1]["Traps"], r.traps) << r.level;
  }
  ConfigFile cfg(R"({"rc_ftl": "4"})");
  const auto early = ToolRows({4, 4, 0, cfg.path});
  EXPECT_EQ(early[0]["Traps"], 1);
}

TEST(Difficulty, TheTableLinesUpAndShowsTheDesignsNumbers) {
  std::string error;
  const std::string table = tools::FormatTable(*tools::ComputeTuning({29, 32, 0, std::nullopt}, &error));
  std::vector<std::string> lines;
  std::istringstream in(table);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 5u);
  // Each number column ends where its header ends.
  const std::string& head = lines[0];
  for (const char* h : {"level", "stacks", "speed", "interval", "traps"}) {
    // One past the header's last letter: a right-aligned value must fill the cell before it and
    // leave a blank after, unless the line ends there.
    const std::size_t end = head.find(h) + std::string(h).size();
    for (std::size_t i = 1; i < lines.size(); ++i) {
      ASSERT_LE(end, lines[i].size()) << h;
      EXPECT_NE(lines[i][end - 1], ' ') << h << " in: " << lines[i];
      if (end < lines[i].size()) {
        EXPECT_EQ(lines[i][end], ' ') << h << " in: " << lines[i];
      }
    }
  }
  // Level 31's interval is 0.475 computed in floats (0.47499996); level 32's speed 6.28.
  EXPECT_NE(lines[3].find(" 0.475 "), std::string::npos) << lines[3];
  EXPECT_NE(lines[4].find(" 6.28 "), std::string::npos) << lines[4];
  // Rounding noise such as 0.47499996 or 6.2799997 would show a run of nines.
  EXPECT_EQ(table.find("9999"), std::string::npos);
  // The text must read back to nearly the same value: within 3e-7 up to 1, and in proportion above
  // it.
  for (float v : {0.1f, 1.f / 3.f, 12.5f, 6.2799997f, 1e-7f, 123456.7f})
    EXPECT_NEAR(std::stof(tools::DesignText(v)), v, 3e-7f * std::max(1.f, v)) << v;
}

TEST(Difficulty, LevelRangeText) {
  EXPECT_EQ(tools::ParseLevelRange("1-100"), (std::pair{1, 100}));
  EXPECT_EQ(tools::ParseLevelRange("7"), (std::pair{7, 7}));
  // Refused are level 0, a falling range, ranges open at one end, extra parts, letters and spaces.
  for (const char* bad : {"", "0-3", "5-2", "a-b", "1-", "-3", "1-2-3", "1 - 2"})
    EXPECT_FALSE(tools::ParseLevelRange(bad)) << bad;
}

TEST(Difficulty, BinPointByLevelDrawsOnceFromTheSharedGenerator) {
  GameApp app;
  LevelManager& lm = *app.game().levelManager;
  // A copy by value, taken after the app is built, so both generators start in the same state.
  vx::Random copy = app.scene().random();
  for (int i = 0; i < 200; ++i) {
    // One draw here for one inside BinPointByLevel: an extra or skipped draw there would put the
    // two generators out of step and show up in later rounds.
    const int r = copy.Range(0, 101);
    EXPECT_EQ(lm.BinPointByLevel(), lm.BinPointForDraw(r));
  }
}

}  // namespace
}  // namespace vexa
