// vexa-sim balance: careers of a bot playing a range of levels, per seed and tuning file, on
// several cores, summed up into statistics and a report with charts; balance-merge joins shards.
#include <cstdio>
#include <iostream>
#include <memory>
#include <regex>
#include <tuple>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "automation/balance/Balance.h"
#include "automation/balance/Career.h"
#include "automation/balance/Workers.h"
#include "automation/bot/Bot.h"
#include "common/Cli.h"
#include "platform/services/AdSettings.h"

namespace vexa::sim {

namespace {

namespace fs = std::filesystem;

struct BalanceArgs {
  std::string levels = "1-10";
  std::string seeds = "1-5";
  std::vector<std::string> tunings;
  std::string policy = "player";
  std::string skill = "median";
  std::string bot = "steer";
  std::string bands = balance::kDefaultBands;
  std::string ads;
  // Overrides of the skill's knobs; below 0: the skill's own.
  int reactionFrames = -1;
  double aimNoise = -1.0, lookAhead = -1.0;
  int attempts = 3;
  double maxSeconds = 600.0;
  int jobs = 0;
  std::string shard = "1/1";
  std::string out = "balance";
  bool noReport = false;
};

struct CareerArgs {
  std::string levels;
  std::uint64_t seed = 1;
  std::string tuning, tuningName = "shipped", ads;
  std::string policy = "none", skill = "expert", bot = "steer";
  int reactionFrames = -1;
  double aimNoise = -1.0, lookAhead = -1.0;
  int attempts = 3;
  double maxSeconds = 600.0;
};

struct MergeArgs {
  std::vector<std::string> dirs;
  std::string out = "balance";
  bool noReport = false;
};

using cli::Fail;

// Seeds "S1-S2" or "S" into [first, last], whole numbers of 0 or more.
bool Seeds(const std::string& text, std::uint64_t& first, std::uint64_t& last) {
  std::smatch m;
  static const std::regex range(R"(^\s*(\d{1,9})\s*(?:-\s*(\d{1,9}))?\s*$)");
  if (!std::regex_match(text, m, range)) return false;
  first = std::stoull(m[1].str());
  last = m[2].matched ? std::stoull(m[2].str()) : first;
  return last >= first;
}

std::string Names(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
  return s;
}

void RunBalance(const BalanceArgs& a) {
  const char* cmd = "balance";
  balance::SweepOptions o;
  balance::SummarySettings& s = o.settings;
  std::string why;
  const auto levels = cli::ParseLevels(a.levels, &why);
  if (!levels) Fail(cmd, "--levels: " + why);
  std::tie(s.firstLevel, s.lastLevel) = *levels;
  if (!Seeds(a.seeds, s.firstSeed, s.lastSeed)) Fail(cmd, "--seeds takes S1-S2 or S with S1 <= S2, e.g. 1-5");
  if (!bot::PolicyNamed(a.policy))
    Fail(cmd, "no policy \"" + a.policy + "\"; policies: " + Names(bot::PolicyNames()));
  auto skill = bot::SkillNamed(a.skill);
  if (!skill) Fail(cmd, "no skill \"" + a.skill + "\"; skills: " + Names(bot::SkillNames()));
  if (a.reactionFrames > 600) Fail(cmd, "--reaction takes 0 to 600 frames");
  if (a.aimNoise > 4.0) Fail(cmd, "--aim-noise takes 0 to 4 world units");
  if (a.lookAhead >= 0.0 && (a.lookAhead < 2.0 || a.lookAhead > 200.0))
    Fail(cmd, "--look-ahead takes 2 to 200 world units");
  // A changed knob makes a skill of its own, named after its knobs so the runs say what played.
  if (a.reactionFrames >= 0 || a.aimNoise >= 0.0 || a.lookAhead >= 0.0) {
    if (a.reactionFrames >= 0) skill->reactionFrames = a.reactionFrames;
    if (a.aimNoise >= 0.0) skill->aimNoise = static_cast<float>(a.aimNoise);
    if (a.lookAhead >= 0.0) skill->lookAhead = static_cast<float>(a.lookAhead);
    char name[96];
    std::snprintf(name, sizeof name, "%s(reaction=%d,aim=%g,look=%g)", a.skill.c_str(), skill->reactionFrames,
                  static_cast<double>(skill->aimNoise), static_cast<double>(skill->lookAhead));
    skill->name = name;
  }
  if (!bot::MakeBot(a.bot)) Fail(cmd, "no bot \"" + a.bot + "\"; bots: " + Names(bot::BotNames()));
  if (a.attempts < 1) Fail(cmd, "--attempts must be at least 1");
  if (a.jobs < 0) Fail(cmd, "--jobs must be at least 1 (or 0: every core)");
  std::smatch m;
  static const std::regex shard(R"(^\s*(\d{1,6})\s*/\s*(\d{1,6})\s*$)");
  if (!std::regex_match(a.shard, m, shard)) Fail(cmd, "--shard takes K/N, e.g. 2/4");
  o.shard = {std::stoi(m[1].str()), std::stoi(m[2].str())};
  if (o.shard.count < 1 || o.shard.index < 1 || o.shard.index > o.shard.count)
    Fail(cmd, "--shard needs 1 <= K <= N");
  const auto bands = balance::ParseBands(a.bands, &why);
  if (!bands) Fail(cmd, "--band " + why);
  s.bands = *bands;
  {
    bool off = false;
    if (!vx::AdSettings::ForRun(std::nullopt, a.ads, &off, &why) && !off) Fail(cmd, "--ads: " + why);
  }
  s.ads = a.ads;
  s.policy = a.policy;
  s.skill = skill->name;
  o.skill = *skill;
  s.bot = a.bot;
  s.attempts = a.attempts;
  if (a.tunings.empty()) {
    s.tunings.push_back({"shipped", nlohmann::json::object()});
    o.tuningFiles.push_back(std::nullopt);
  }
  for (const std::string& file : a.tunings) {
    auto t = balance::ReadTuning(file, &why);
    if (!t) Fail(cmd, "--tuning " + why);
    for (const auto& other : s.tunings)
      if (other.name == t->name) Fail(cmd, "--tuning " + file + " is given twice");
    s.tunings.push_back(std::move(*t));
    o.tuningFiles.push_back(fs::absolute(file));
  }
  o.maxSeconds = a.maxSeconds;
  o.jobs = a.jobs == 0 ? balance::AvailableCores() : a.jobs;
  o.out = a.out;
  o.program = balance::SelfExecutable();
  o.report = !a.noReport;
  if (o.program.empty()) Fail(cmd, "cannot find this program's own executable to start players", 1);
  if (const std::string err = balance::RunSweep(o); !err.empty()) Fail(cmd, err, 1);
  std::cerr << "balance: " << (o.report ? "report.html, " : "")
            << "summary.json, summary.csv and runs.jsonl in " << o.out.string() << "\n";
}

void RunCareer(const CareerArgs& a) {
  balance::CareerPlan plan;
  const auto fail = [](const std::string& why) {
    std::cout << nlohmann::json{{"error", why}}.dump() << std::endl;
    throw CLI::RuntimeError(cli::kBadArgument);
  };
  std::string why;
  const auto levels = cli::ParseLevels(a.levels, &why);
  if (!levels) fail("--levels: " + why);
  std::tie(plan.firstLevel, plan.lastLevel) = *levels;
  plan.seed = a.seed;
  if (!a.tuning.empty()) plan.tuning = a.tuning;
  plan.tuningName = a.tuningName;
  plan.ads = a.ads;
  const auto policy = bot::PolicyNamed(a.policy);
  auto skill = bot::SkillNamed(a.skill.substr(0, a.skill.find('(')));
  if (!policy || !skill) fail("unknown policy or skill");
  plan.policy = *policy;
  if (a.reactionFrames >= 0) skill->reactionFrames = a.reactionFrames;
  if (a.aimNoise >= 0.0) skill->aimNoise = static_cast<float>(a.aimNoise);
  if (a.lookAhead >= 0.0) skill->lookAhead = static_cast<float>(a.lookAhead);
  skill->name = a.skill;
  plan.skill = *skill;
  plan.botName = a.bot;
  plan.attempts = a.attempts;
  plan.maxSeconds = a.maxSeconds;
  const std::string err =
      balance::PlayCareer(plan, [](const nlohmann::json& line) { std::cout << line.dump() << std::endl; });
  if (!err.empty()) {
    std::cout << nlohmann::json{{"error", err}}.dump() << std::endl;
    throw CLI::RuntimeError(1);
  }
  std::cout << nlohmann::json{{"done", true}}.dump() << std::endl;
}

void RunMerge(const MergeArgs& a) {
  std::vector<fs::path> dirs(a.dirs.begin(), a.dirs.end());
  if (const std::string err = balance::MergeSweeps(dirs, a.out, !a.noReport); !err.empty())
    Fail("balance-merge", err);
  std::cerr << "balance-merge: " << dirs.size() << " folders into " << a.out << "\n";
}

}  // namespace

void RegisterBalance(CLI::App& app) {
  auto args = std::make_shared<BalanceArgs>();
  CLI::App* cmd = app.add_subcommand(
      "balance", "careers of a bot over a range of levels, per seed and tuning file, summed up with charts");
  cmd->add_option("--levels", args->levels, "levels each career plays, A-B (default 1-10)");
  cmd->add_option("--seeds", args->seeds, "one career per seed, S1-S2 (default 1-5)");
  cmd->add_option("--tuning", args->tunings,
                  "tuning file (remote key -> text, as tuning.json); repeat to compare; "
                  "default: the shipped values");
  cmd->add_option("--policy", args->policy,
                  "between levels: none or player (default: buys, opens gifts, unlocks)");
  cmd->add_option("--skill", args->skill, "steering: novice, median (default) or expert");
  cmd->add_option("--reaction", args->reactionFrames,
                  "override the skill's reaction delay, frames of 1/60 s");
  cmd->add_option("--aim-noise", args->aimNoise,
                  "override the skill's aim noise, world units (standard deviation)");
  cmd->add_option("--look-ahead", args->lookAhead, "override the skill's look-ahead, world units");
  cmd->add_option("--bot", args->bot, "steering bot: steer (default) or straight");
  cmd->add_option("--attempts", args->attempts, "attempts per level before a career moves on (default 3)");
  cmd->add_option("--max-seconds", args->maxSeconds, "game seconds an attempt may take (default 600)")
      ->check(cli::Seconds(false));
  cmd->add_option(
      "--band", args->bands,
      std::string("target win rate per attempt by level (default ") + balance::kDefaultBands + ")");
  cmd->add_option("--ads", args->ads,
                  "the local ad network: KEY=VALUE,... over its defaults (as play takes it), "
                  "or off for no ads");
  cmd->add_option("--jobs", args->jobs, "careers played at once (default: every core)");
  cmd->add_option("--shard", args->shard, "play the K-th of N slices of the careers, K/N (default 1/1)");
  cmd->add_option("--out", args->out,
                  "folder for runs.jsonl, summary.json, summary.csv, report.html (default balance)");
  cmd->add_flag("--no-report", args->noReport, "skip drawing report.html");
  cmd->callback([args] { RunBalance(*args); });

  auto merge = std::make_shared<MergeArgs>();
  CLI::App* m =
      app.add_subcommand("balance-merge", "combine the shard folders of one balance sweep into one report");
  m->add_option("dirs", merge->dirs, "shard folders written by balance --shard")->required();
  m->add_option("--out", merge->out, "folder for the combined files (default balance)");
  m->add_flag("--no-report", merge->noReport, "skip drawing report.html");
  m->callback([merge] { RunMerge(*merge); });

  // One career, one JSON line an attempt: what balance starts on each core.
  auto career = std::make_shared<CareerArgs>();
  CLI::App* c = app.add_subcommand("balance-career", "");
  c->group("");
  c->add_option("--levels", career->levels)->required();
  c->add_option("--seed", career->seed)->check(cli::Unsigned());
  c->add_option("--tuning", career->tuning);
  c->add_option("--tuning-name", career->tuningName);
  c->add_option("--ads", career->ads);
  c->add_option("--policy", career->policy);
  c->add_option("--skill", career->skill);
  c->add_option("--bot", career->bot);
  c->add_option("--reaction", career->reactionFrames);
  c->add_option("--aim-noise", career->aimNoise);
  c->add_option("--look-ahead", career->lookAhead);
  c->add_option("--attempts", career->attempts);
  c->add_option("--max-seconds", career->maxSeconds);
  c->callback([career] { RunCareer(*career); });
}

}  // namespace vexa::sim
