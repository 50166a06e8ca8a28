// A sweep that survives: attempts reach runs.jsonl as they end, a failed career is listed while
// the others' figures are written, and --resume plays only the careers a broken sweep left open,
// ending with the summary a whole run gives. The player here is a small script standing in for
// balance-career, so that a career can fail on cue.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "automation/balance/Balance.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

namespace vexa::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Plays levels 1-2: wins each at once, and fails seed 2 after its first level while the file
// `fail-now` exists. Every start is logged in `started`.
constexpr const char* kPlayer = R"(#!/bin/sh
dir=$(dirname "$0")
seed=0
tuning=x
while [ $# -gt 0 ]; do
  case "$1" in --seed) seed=$2; shift ;; --tuning-name) tuning=$2; shift ;; esac
  shift
done
echo "$seed" >> "$dir/started"
for level in 1 2; do
  if [ "$seed" = 2 ] && [ "$level" = 2 ] && [ -e "$dir/fail-now" ]; then
    echo '{"error": "level 2: the game stopped"}'
    exit 1
  fi
  echo "{\"tuning\":\"$tuning\",\"seed\":$seed,\"level\":$level,\"attempt\":1,\"won\":true,\"bonus\":false,\"seconds\":$((seed * 10 + level)),\"realSeconds\":1,\"runnersAtFinish\":3,\"maxCrowd\":4,\"deaths\":{},\"gems\":10,\"gemsBanked\":10,\"clockFrom\":$((level * 60 - 60)),\"clock\":$((level * 60)),\"after\":{\"gems\":300,\"purpleBoxes\":0,\"costumes\":1,\"upgrades\":{\"power\":1,\"fireRate\":3,\"health\":1},\"prices\":{\"health\":100}}}"
done
echo '{"done": true}'
)";

class BalanceSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir_ / "player") << kPlayer;
    fs::permissions(dir_ / "player", fs::perms::owner_all);
  }
  balance::SweepOptions Options(const std::string& out) {
    balance::SweepOptions o;
    o.settings.firstLevel = 1;
    o.settings.lastLevel = 2;
    o.settings.firstSeed = 1;
    o.settings.lastSeed = 3;
    o.settings.tunings.push_back({"shipped", json::object()});
    o.tuningFiles.push_back(std::nullopt);
    o.jobs = 2;
    o.out = dir_ / out;
    o.program = dir_ / "player";
    o.report = false;
    return o;
  }
  std::set<int> Started() {
    std::set<int> seeds;
    std::istringstream in(vxtest::ReadAll(dir_ / "started"));
    for (int s; in >> s;) seeds.insert(s);
    fs::remove(dir_ / "started");
    return seeds;
  }
  vxtest::ScratchFolder scratch_{"vexa-sweep"};
  const fs::path& dir_ = scratch_.path();
};

TEST_F(BalanceSweep, AFailedCareerIsListedAndResumePlaysOnlyWhatWasLeftOpen) {
  std::string failed;
  ASSERT_EQ(balance::RunSweep(Options("whole"), &failed), "");
  EXPECT_EQ(failed, "");
  const std::string whole = vxtest::ReadAll(dir_ / "whole" / "summary.json");
  Started();

  std::ofstream(dir_ / "fail-now") << "";
  ASSERT_EQ(balance::RunSweep(Options("broken"), &failed), "");  // the folder is written all the same
  EXPECT_NE(failed.find("seed 2"), std::string::npos) << failed;
  EXPECT_NE(failed.find("the game stopped"), std::string::npos) << failed;
  const json summary = json::parse(vxtest::ReadAll(dir_ / "broken" / "summary.json"));
  ASSERT_EQ(summary.at("failures").size(), 1u);
  EXPECT_EQ(summary.at("failures")[0].at("seed"), 2);
  // The other careers and the failed one's first level are kept.
  EXPECT_EQ(summary.at("tunings")[0].at("levels")[0].at("careers"), 3);
  EXPECT_EQ(summary.at("tunings")[0].at("levels")[1].at("careers"), 2);
  Started();

  fs::remove(dir_ / "fail-now");
  // Lines the tool never wrote are passed over: nested too deep, and attempts with no usable key.
  {
    std::ofstream junk(dir_ / "broken" / "runs.jsonl", std::ios::app);
    junk << std::string(100000, '[') << "\n"
         << R"({"tuning":5,"seed":1,"level":1})" << "\n"
         << R"({"tuning":"shipped","seed":-1.5,"level":1})" << "\n"
         << R"({"tuning":"shipped","seed":2,"level":1e30,"attempt":1,"won":true})" << "\n";
  }
  std::string why;
  auto resumed = balance::ResumeOptions(dir_ / "broken", &why);
  ASSERT_TRUE(resumed) << why;
  resumed->program = dir_ / "player";
  resumed->report = false;
  ASSERT_EQ(balance::RunSweep(*resumed, &failed), "");
  EXPECT_EQ(failed, "");
  EXPECT_EQ(Started(), std::set<int>{2});  // only the career left open played again
  EXPECT_EQ(vxtest::ReadAll(dir_ / "broken" / "summary.json"), whole);
  EXPECT_EQ(vxtest::ReadAll(dir_ / "broken" / "runs.jsonl"), vxtest::ReadAll(dir_ / "whole" / "runs.jsonl"));

  EXPECT_FALSE(balance::ResumeOptions(dir_ / "nowhere", &why));
  EXPECT_NE(why.find("sweep.json"), std::string::npos);
}

// A player that loses level 1 once (keeping its replay where asked), then wins; seed 2 fails
// after it while `fail-now` exists. Its arguments go to `args-SEED`.
constexpr const char* kLosingPlayer = R"(#!/bin/sh
dir=$(dirname "$0")
args="$*"
seed=0
replays=
while [ $# -gt 0 ]; do
  case "$1" in --seed) seed=$2; shift ;; --record-losses) replays=$2; shift ;; esac
  shift
done
echo "$args" > "$dir/args-$seed"
kept=
if [ -n "$replays" ]; then
  name="shipped-seed$seed-level1-attempt1.replay.gz"
  mkdir -p "$replays" && echo lost > "$replays/$name"
  kept=",\"replay\":\"$name\""
fi
line() { echo "{\"tuning\":\"shipped\",\"seed\":$seed,\"level\":$1,\"attempt\":$2,\"won\":$3$4,\"seconds\":1,\"runnersAtFinish\":1,\"maxCrowd\":1,\"deaths\":{},\"gems\":1,\"gemsBanked\":1,\"after\":{\"gems\":1,\"purpleBoxes\":0,\"costumes\":1,\"upgrades\":{\"power\":1,\"fireRate\":3,\"health\":1},\"prices\":{}}}"; }
line 1 1 false "$kept"
line 1 2 true ""
if [ "$seed" = 2 ] && [ -e "$dir/fail-now" ]; then echo '{"error": "stopped"}'; exit 1; fi
line 2 1 true ""
echo '{"done": true}'
)";

// A sweep that keeps its losses goes on keeping them when resumed: the careers played again record
// theirs, and a kept line's replay that names a file outside the folder is never removed.
TEST_F(BalanceSweep, AResumedSweepKeepsTheLossesOfTheCareersItPlays) {
  std::ofstream(dir_ / "player") << kLosingPlayer;
  std::ofstream(dir_ / "fail-now") << "";
  balance::SweepOptions o = Options("losses");
  o.lossesPerLevel = 3;
  std::string failed;
  ASSERT_EQ(balance::RunSweep(o, &failed), "");
  EXPECT_NE(failed.find("seed 2"), std::string::npos) << failed;
  fs::remove(dir_ / "fail-now");
  fs::remove(o.out / "replays" / "shipped-seed2-level1-attempt1.replay.gz");
  // A fourth loss of level 1 in a finished career: one over the limit, so its file would go.
  std::ofstream(dir_ / "precious") << "mine";
  const std::string runs = vxtest::ReadAll(o.out / "runs.jsonl");
  json extra = json::parse(runs.substr(0, runs.find('\n')));
  extra["seed"] = 3;
  extra["attempt"] = 3;
  extra["replay"] = "../../precious";
  std::ofstream(o.out / "runs.jsonl") << extra.dump() << "\n" << runs;

  std::string why;
  auto resumed = balance::ResumeOptions(o.out, &why);
  ASSERT_TRUE(resumed) << why;
  EXPECT_EQ(resumed->lossesPerLevel, 3);
  resumed->program = dir_ / "player";
  resumed->report = false;
  ASSERT_EQ(balance::RunSweep(*resumed, &failed), "");
  EXPECT_EQ(failed, "");
  EXPECT_NE(vxtest::ReadAll(dir_ / "args-2").find("--record-losses"), std::string::npos);
  EXPECT_TRUE(fs::exists(o.out / "replays" / "shipped-seed2-level1-attempt1.replay.gz"));
  const json index = json::parse(vxtest::ReadAll(o.out / "replays" / "index.json"));
  std::set<std::uint64_t> seeds;
  for (const json& e : index) seeds.insert(e.at("seed").get<std::uint64_t>());
  EXPECT_EQ(seeds, (std::set<std::uint64_t>{1, 2, 3}));
  EXPECT_EQ(vxtest::ReadAll(dir_ / "precious"), "mine");
}

TEST_F(BalanceSweep, AttemptsReachRunsJsonlWhileTheSweepStillPlays) {
  // A player that writes one attempt and then waits until the test has seen it in the folder.
  std::ofstream(dir_ / "player") << R"(#!/bin/sh
echo '{"tuning":"shipped","seed":1,"level":1,"attempt":1,"won":true,"seconds":1,"runnersAtFinish":1,"maxCrowd":1,"deaths":{},"gems":1,"gemsBanked":1,"after":{"gems":1,"purpleBoxes":0,"costumes":1,"upgrades":{"power":1,"fireRate":3,"health":1},"prices":{}}}'
dir=$(dirname "$0")
for i in $(seq 1 100); do grep -q '"level":1' "$dir/live/runs.jsonl" 2>/dev/null && break; sleep 0.05; done
grep -q '"level":1' "$dir/live/runs.jsonl" && echo '{"done": true}'
)";
  balance::SweepOptions o = Options("live");
  o.settings.lastLevel = 1;
  o.settings.lastSeed = 1;
  std::string failed;
  ASSERT_EQ(balance::RunSweep(o, &failed), "");
  EXPECT_EQ(failed, "");  // the player found its attempt on disk before it ended
}

}  // namespace
}  // namespace vexa::test
