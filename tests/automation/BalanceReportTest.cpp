// The report a designer reads, drawn by scripts/balance-report from summaries of hand-made runs:
// levels outside the targets are listed, several folders share one page, and a diff of two sweeps
// marks only what lies beyond the intervals and names each changed key with its meaning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "automation/ToolRun.h"
#include "automation/balance/Summary.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

namespace vexa::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A career of `seed` over levels 1-2: level 1 won on the first try when `winsOne`, else lost three
// times; level 2 lost once, then won. Each level takes a real minute per attempt.
std::vector<json> Career(int seed, bool winsOne, const std::string& tuning = "shipped") {
  std::vector<json> runs;
  double clock = 0;
  auto attempt = [&](int level, int n, bool won) {
    json r{{"tuning", tuning}, {"seed", seed}, {"level", level}, {"attempt", n}, {"won", won}, {"bonus", false},
           {"seconds", 72.0}, {"realSeconds", 60.0}, {"runnersAtFinish", won ? 5 : 0}, {"maxCrowd", 6},
           {"deaths", json::object()}, {"gems", 10}, {"gemsBanked", 10}, {"clockFrom", clock},
           {"clock", clock + 60}, {"skipped", !won && n == 3}, {"shop", {{"upgradesBought", level == 2 ? 1 : 0}}},
           {"ads", {{"interstitials", 0}, {"videos", 0}, {"rewarded", json::object()}}},
           {"after", {{"gems", 300}, {"purpleBoxes", 0}, {"costumes", 1},
                      {"upgrades", {{"power", 1}, {"fireRate", 3}, {"health", 1}}}, {"prices", {{"health", 100}}}}}};
    clock += 60;
    runs.push_back(r);
  };
  if (winsOne) {
    attempt(1, 1, true);
  } else {
    for (int n = 1; n <= 3; ++n) attempt(1, n, false);
  }
  attempt(2, 1, false);
  attempt(2, 2, true);
  return runs;
}

class BalanceReport : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(BuiltTool("balance-report"))) GTEST_SKIP() << "balance-report is not next to the tools";
  }
  // A folder with the summary of eight careers; `winsOne` of them win level 1 at once.
  void Folder(const std::string& name, int winsOne, json values = json::object(), const std::string& skill = "median") {
    balance::SummarySettings s;
    s.firstLevel = 1;
    s.lastLevel = 2;
    s.firstSeed = 1;
    s.lastSeed = 8;
    s.skill = skill;
    s.policy = "player";
    s.bands = *balance::ParseBands(balance::kDefaultBands);
    s.tunings.push_back({"shipped", values});
    std::vector<json> runs;
    for (int seed = 1; seed <= 8; ++seed)
      for (json& r : Career(seed, seed <= winsOne)) runs.push_back(std::move(r));
    fs::create_directories(dir_ / name);
    std::ofstream(dir_ / name / "summary.json") << balance::Summarize(s, runs).dump();
  }
  Outcome Report(const std::string& args) {
    return RunTool(BuiltTool("balance-report"), args, "", "cd '" + dir_.string() + "' &&");
  }
  vxtest::ScratchFolder scratch_{"vexa-report"};
  const fs::path& dir_ = scratch_.path();
};

TEST_F(BalanceReport, ListsTheLevelsOutsideTheTargetsAndOverlaysFolders) {
  Folder("all", 8);
  Folder("none", 0, json::object(), "novice");
  // Level 1: 8 of 8 won at once, over the 0.9 of the default band; level 2: 8 of 16.
  // A won level takes 60 real seconds, inside 45-90; with 30-50 it is too long.
  std::ofstream(dir_ / "targets.json") << R"({"runSeconds": [30, 50]})";
  ASSERT_EQ(Report("all none --out both.html --targets targets.json").code, 0);
  const std::string page = vxtest::ReadAll(dir_ / "both.html");
  const std::string flagged = page.substr(page.find("id=\"flagged\""));
  EXPECT_NE(flagged.find("<td>wins per attempt</td><td>0.70 to 0.90</td><td>2</td><td>1 (1.00), 2 (0.50)</td>"),
            std::string::npos)
      << flagged.substr(0, 2000);
  EXPECT_NE(flagged.find("<td>real seconds per won level</td><td>30 to 50</td><td>2</td>"), std::string::npos);
  // Both folders in one page, each named by its skill and policy.
  EXPECT_NE(page.find("median, player"), std::string::npos);
  EXPECT_NE(page.find("novice, player"), std::string::npos);
  for (const char* chart : {"win-rate", "funnel", "seconds", "economy", "rewards", "ads", "crowd", "deaths"})
    EXPECT_NE(page.find(std::string("data-chart=\"") + chart + "\"><svg"), std::string::npos) << chart;
  EXPECT_NE(Report("nowhere").code, 0);
}

TEST_F(BalanceReport, ADiffMarksOnlyWhatLiesBeyondTheIntervals) {
  Folder("a", 8);
  Folder("b", 0, {{"rc_ftl", "4"}});  // level 1: 8 of 8 against 0 of 24
  Folder("c", 7);                     // 7 of 8 and a skipped career: within the intervals of a
  const Outcome far = Report("--diff a b");
  ASSERT_EQ(far.code, 0) << far.err;
  EXPECT_NE(far.out.find("1: wins per attempt 1.00 -> 0.00"), std::string::npos) << far.out;
  EXPECT_EQ(far.out.find("2: wins per attempt"), std::string::npos) << far.out;  // 8 of 16 both times
  const std::string page = vxtest::ReadAll(dir_ / "b" / "diff.html");
  EXPECT_NE(page.find("<td>rc_ftl</td><td>first level with a trap</td>"), std::string::npos) << page;
  const Outcome near = Report("--diff a c");
  EXPECT_NE(near.out.find("no differences beyond the intervals"), std::string::npos) << near.out;
}

}  // namespace
}  // namespace vexa::test
