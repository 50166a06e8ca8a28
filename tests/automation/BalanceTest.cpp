// Balance careers and the balance tool as a designer runs them: the player policy spends, harder
// traps show in the win rates, any split of the work gives the same summary, and the report
// carries every chart.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "automation/ToolRun.h"
#include "automation/balance/Progress.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

namespace vexa::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class BalanceTool : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(BuiltTool("vexa-sim"))) GTEST_SKIP() << "vexa-sim is not built next to the tests";
  }
  // Runs vexa-sim in the scratch folder; the exit code.
  int Sim(const std::string& args) {
    const std::string cmd =
        "cd '" + dir_.string() + "' && '" + BuiltTool("vexa-sim").string() + "' " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Runs two vexa-sims side by side; 0 when both succeeded.
  int SimBoth(const std::string& a, const std::string& b) {
    const std::string tool = "'" + BuiltTool("vexa-sim").string() + "' ";
    const std::string cmd = "cd '" + dir_.string() + "' && { " + tool + a + " >/dev/null 2>&1 & " + tool + b +
                            " >/dev/null 2>&1; r=$?; wait $! || r=1; exit $r; }";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Runs vexa-sim and returns its standard output.
  std::string Output(const std::string& args) { return RunTool(BuiltTool("vexa-sim"), args).out; }
  void File(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  json Summary(const std::string& out) { return json::parse(vxtest::ReadAll(dir_ / out / "summary.json")); }
  vxtest::ScratchFolder scratch_{"vexa-balance"};
  const fs::path& dir_ = scratch_.path();
};

// The wallet after the last attempt of a career, and the upgrades it bought on the way.
struct CareerEnd {
  json last;
  int bought = 0;
  int tripled = 0;  // tallies taken three times over after a video
};

CareerEnd LastOf(const std::string& runsJsonl) {
  CareerEnd end;
  std::istringstream in(runsJsonl);
  for (std::string line; std::getline(in, line);) {
    end.last = json::parse(line);
    end.bought += end.last.at("shop").at("upgradesBought").get<int>();
    end.tripled += end.last.at("tookTripled").get<bool>() ? 1 : 0;
  }
  return end;
}

TEST(BalanceProgress, ABarOnATerminalPlainLinesOffOne) {
  for (bool terminal : {false, true}) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
      // Off a terminal a line at most every lineSeconds: 0 here, so each step shows.
      balance::Progress p(4, f, terminal, 0.0);
      p.Advance(2);
      p.Advance(2);
    }
    std::rewind(f);
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    if (!terminal) {
      EXPECT_NE(text.find("balance: 2/4 levels"), std::string::npos) << text;
      EXPECT_NE(text.find("balance: 4/4 levels"), std::string::npos) << text;
      EXPECT_EQ(text.find('\r'), std::string::npos) << text;  // a log gets lines, no terminal codes
      EXPECT_EQ(text.back(), '\n');
      continue;
    }
    EXPECT_NE(text.find("0/4 levels"), std::string::npos) << text;  // in between it draws at most ten times a second
    EXPECT_NE(text.find("4/4 levels"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 4), "\r\033[K");  // the bar leaves no trace behind it
  }
}

TEST_F(BalanceTool, ThePlayerPolicySpendsWhatNoneKeeps) {
  // Both careers at once: each is a process of its own. No videos, so the only difference
  // between the two is the shopping (a video's tripled tally would make the buyer richer).
  const std::string career = "balance --levels 1-10 --seeds 1 --skill perfect --ads off --no-report";
  ASSERT_EQ(SimBoth(career + " --policy none --out none", career + " --policy player --out player"), 0);
  const CareerEnd none = LastOf(vxtest::ReadAll(dir_ / "none" / "runs.jsonl"));
  const CareerEnd player = LastOf(vxtest::ReadAll(dir_ / "player" / "runs.jsonl"));
  ASSERT_FALSE(none.last.is_null());
  ASSERT_FALSE(player.last.is_null());
  EXPECT_EQ(none.last.at("level"), 10);
  EXPECT_EQ(player.last.at("level"), 10);
  const json& kept = none.last.at("after");
  const json& spent = player.last.at("after");
  EXPECT_EQ(none.bought, 0);
  EXPECT_EQ(kept.at("upgrades").at("power"), 1);
  EXPECT_EQ(kept.at("upgrades").at("health"), 1);
  EXPECT_GT(player.bought, 0);
  EXPECT_GT(spent.at("upgrades").at("power").get<int>() + spent.at("upgrades").at("health").get<int>(), 2);
  EXPECT_LT(spent.at("gems").get<int>(), kept.at("gems").get<int>());
  EXPECT_EQ(player.tripled + none.tripled, 0);  // no ad network, no offer
  // Purple boxes went on costumes from the shop.
  EXPECT_GT(spent.at("costumes").get<int>(), 1);
  EXPECT_EQ(kept.at("costumes"), 1);
}

TEST_F(BalanceTool, AnySplitOfTheWorkGivesTheSameSummaryAndTheReportHasEveryChart) {
  File("shipped.json", "{}");
  File("gates.json", R"({"rc_fcl": "1"})");
  const std::string sweep = "balance --levels 1-2 --seeds 1-2 --tuning shipped.json --tuning gates.json --skill perfect";
  ASSERT_EQ(Sim(sweep + " --jobs 1 --out whole"), 0);
  // Three slices of four careers: the last holds one.
  ASSERT_EQ(Sim(sweep + " --jobs 2 --shard 1/3 --out a --no-report"), 0);
  ASSERT_EQ(Sim(sweep + " --jobs 2 --shard 2/3 --out b --no-report"), 0);
  ASSERT_EQ(Sim(sweep + " --jobs 1 --shard 3/3 --out c --no-report"), 0);
  ASSERT_EQ(Sim("balance-merge c a b --out merged"), 0);
  const std::string whole = vxtest::ReadAll(dir_ / "whole" / "summary.json");
  ASSERT_FALSE(whole.empty());
  EXPECT_EQ(vxtest::ReadAll(dir_ / "merged" / "summary.json"), whole);
  EXPECT_EQ(vxtest::ReadAll(dir_ / "merged" / "runs.jsonl"), vxtest::ReadAll(dir_ / "whole" / "runs.jsonl"));
  EXPECT_EQ(vxtest::ReadAll(dir_ / "merged" / "summary.csv"), vxtest::ReadAll(dir_ / "whole" / "summary.csv"));
  EXPECT_NE(vxtest::ReadAll(dir_ / "a" / "summary.json"), whole);  // a shard alone is part of the sweep

  const json s = json::parse(whole);
  ASSERT_EQ(s.at("tunings").size(), 2u);
  for (const json& t : s.at("tunings")) {
    ASSERT_EQ(t.at("levels").size(), 2u);
    EXPECT_EQ(t.at("levels")[0].at("careers"), 2);
  }
  EXPECT_EQ(s.at("tunings")[1].at("values"), (json{{"rc_fcl", "1"}}));
  // One line per attempt, with who played it and the wallet before it.
  std::istringstream runs(vxtest::ReadAll(dir_ / "whole" / "runs.jsonl"));
  int lines = 0;
  for (std::string line; std::getline(runs, line); ++lines) {
    const json r = json::parse(line);
    for (const char* k : {"tuning", "seed", "policy", "skill", "level", "attempt", "won", "before", "after", "deaths"})
      EXPECT_TRUE(r.contains(k)) << k;
    EXPECT_EQ(r.at("skill"), "perfect");
    EXPECT_TRUE(r.at("before").at("upgrades").contains("power"));
  }
  EXPECT_GE(lines, 8);

  const std::string html = vxtest::ReadAll(dir_ / "whole" / "report.html");
  for (const char* chart : {"win-rate", "seconds", "crowd", "deaths", "economy"}) {
    const std::size_t at = html.find(std::string("data-chart=\"") + chart + "\"><svg");
    EXPECT_NE(at, std::string::npos) << chart;
  }
  EXPECT_NE(html.find("id=\"differences\""), std::string::npos);
  EXPECT_NE(html.find("id=\"flagged\""), std::string::npos);
  // Opens offline: nothing to load from anywhere.
  for (const char* outside : {"<script", "<link", " src=", "@import"})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  // The charts refer only to their own parts.
  for (const char* ref : {"url(", "href=\""})
    for (std::size_t at = html.find(ref); at != std::string::npos; at = html.find(ref, at + 1))
      EXPECT_EQ(html[at + std::string(ref).size()], '#') << html.substr(at, 60);
  EXPECT_FALSE(vxtest::ReadAll(dir_ / "merged" / "report.html").empty());
}

TEST_F(BalanceTool, HarderTrapsLowerTheWinRateWhereTrapsAppear) {
  // The shipped first trap level is 8; from 1, levels 5 and 6 carry two traps each.
  File("shipped.json", "{}");
  File("traps.json", R"({"rc_ftl": "1"})");
  ASSERT_EQ(Sim("balance --levels 5-6 --seeds 1-6 --tuning shipped.json --tuning traps.json --skill perfect "
                "--policy none --jobs 4 --no-report --out t"),
            0);
  const json s = Summary("t");
  std::map<std::string, std::pair<int, int>> wins;  // tuning -> wins, attempts
  std::map<std::string, int> trapDeaths;
  for (const json& t : s.at("tunings"))
    for (const json& l : t.at("levels")) {
      auto& w = wins[t.at("name").get<std::string>()];
      w.first += l.at("wins").get<int>();
      w.second += l.at("attempts").get<int>();
      trapDeaths[t.at("name").get<std::string>()] += l.at("deaths").at("trap").get<int>();
    }
  EXPECT_EQ(trapDeaths["shipped.json"], 0);
  EXPECT_GT(trapDeaths["traps.json"], 0);
  const double shipped = static_cast<double>(wins["shipped.json"].first) / wins["shipped.json"].second;
  const double traps = static_cast<double>(wins["traps.json"].first) / wins["traps.json"].second;
  EXPECT_LT(traps, shipped - 0.1);
}

TEST_F(BalanceTool, TheSkillPresetsAreOrderedByAtLeastATenthOfAWinPerAttempt) {
  // A short, cheap form of the long check (levels 11-40, seeds 1-5, in docs/balancing.md): each
  // level once, so every attempt is the first one and eased levels after a loss do not blur it.
  std::map<std::string, double> rate;
  for (const char* skill : {"novice", "median", "expert"}) {
    const std::string out = std::string("o-") + skill;
    ASSERT_EQ(Sim(std::string("balance --levels 2-7 --seeds 1-3 --attempts 1 --jobs 3 --no-report --skill ") + skill +
                  " --out " + out),
              0);
    int wins = 0, attempts = 0;
    const json summary = Summary(out);
    for (const json& l : summary.at("tunings")[0].at("levels")) {
      wins += l.at("wins").get<int>();
      attempts += l.at("attempts").get<int>();
    }
    rate[skill] = static_cast<double>(wins) / attempts;
  }
  EXPECT_GE(rate["expert"], rate["median"] + 0.1) << rate["expert"] << " " << rate["median"];
  EXPECT_GE(rate["median"], rate["novice"] + 0.1) << rate["median"] << " " << rate["novice"];
}

TEST_F(BalanceTool, BadInputStopsBeforeAnyRunAndMergeWantsEveryShard) {
  File("broken.json", "{\"rc_ftl\": ");
  File("list.json", "[1, 2]");
  File("shipped.json", "{}");
  struct Case {
    const char* args;
    int code;
  } cases[] = {
      {"balance --levels 1 --seeds 1 --tuning broken.json --out x", 2},
      {"balance --levels 1 --seeds 1 --tuning list.json --out x", 2},
      {"balance --levels 1 --seeds 1 --tuning missing.json --out x", 2},
      {"balance --levels 1 --seeds 1 --tuning shipped.json --tuning shipped.json --out x", 2},
      {"balance --levels 2-1 --out x", 2},
      {"balance --levels 1 --seeds 3-1 --out x", 2},
      {"balance --levels 1 --max-seconds 0 --out x", 2},
      {"balance --levels 1 --ads fill=plenty --out x", 2},
      {"balance --levels 1 --shard 3/2 --out x", 2},
      {"balance --levels 1 --policy hoarder --out x", 2},
      {"balance --levels 1 --skill pro --out x", 2},
      {"balance --levels 1 --reaction 9000 --out x", 2},
      {"balance --levels 1 --misread 1.5 --out x", 2},
      {"balance --levels 1 --watch-share 2 --out x", 2},
      {"balance --levels 1 --targets broken.json --out x", 2},
      {"balance --resume nowhere", 2},
      {"balance --levels 1 --band 1-10:0.9-0.1 --out x", 2},
      {"balance-merge nowhere --out x", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sim(c.args), c.code) << c.args;
    EXPECT_FALSE(fs::exists(dir_ / "x")) << c.args;
  }
  const std::string sweep = "balance --levels 1 --seeds 1-2 --skill perfect --no-report";
  ASSERT_EQ(Sim(sweep + " --shard 1/2 --out a"), 0);
  ASSERT_EQ(Sim("balance --levels 1 --seeds 1-2 --skill novice --no-report --shard 2/2 --out b"), 0);
  EXPECT_EQ(Sim("balance-merge a --out x"), 2);     // shard 2/2 missing
  EXPECT_EQ(Sim("balance-merge a a --out x"), 2);   // given twice
  EXPECT_EQ(Sim("balance-merge a b --out x"), 2);   // another sweep's shard
  EXPECT_FALSE(fs::exists(dir_ / "x"));

  // A shard from elsewhere whose numbers do not fit: refused with a reason, never converted.
  ASSERT_EQ(Sim(sweep + " --shard 2/2 --out b2"), 0);
  fs::copy(dir_ / "a", dir_ / "odd");
  const std::string runs = vxtest::ReadAll(dir_ / "a" / "runs.jsonl");
  for (const char* bad : {"\"level\":1e30", "\"level\":1.5", "\"level\":\"one\""}) {
    SCOPED_TRACE(bad);
    File("odd/runs.jsonl", std::regex_replace(runs, std::regex("\"level\":1\\b"), bad));
    EXPECT_EQ(Sim("balance-merge odd b2 --out x"), 2);
    EXPECT_FALSE(fs::exists(dir_ / "x"));
  }
  EXPECT_EQ(Sim("balance-merge a b2 --out x"), 0);
}

TEST_F(BalanceTool, PlayOverSeedsPrintsWhatEachSeedAloneDoesWhateverTheJobs) {
  const std::string one = Output("play --levels 1-2 --seeds 1-2 --jobs 1 --json");
  EXPECT_EQ(Output("play --levels 1-2 --seeds 1-2 --jobs 2 --json"), one);
  std::istringstream lines(one);
  std::string line;
  for (int seed = 1; seed <= 2; ++seed) {
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(json::parse(line).at("summary").at("seed"), seed);
  }
  EXPECT_EQ(line + "\n", Output("play --levels 1-2 --json --seed 2"));
  EXPECT_FALSE(std::getline(lines, line));
  EXPECT_EQ(Sim("play --levels 1 --seeds 1-2 --data-dir here"), 2);  // one profile, two players
}

}  // namespace
}  // namespace vexa::test
