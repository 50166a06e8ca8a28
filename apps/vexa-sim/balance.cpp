// vexa-sim balance: careers of a bot playing a range of levels, per seed and tuning file, on
// several cores, summed up into statistics and a report with charts; balance-merge joins shards.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <regex>
#include <tuple>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "automation/balance/Balance.h"
#include "automation/balance/Career.h"
#include "automation/replay/ReplayGzip.h"
#include "automation/balance/Workers.h"
#include "automation/bot/Bot.h"
#include "common/Cli.h"
#include "platform/services/AdSettings.h"
#include "platform/storage/BoundedJson.h"
#include "platform/storage/DataFile.h"

namespace vexa::sim {

namespace {

namespace fs = std::filesystem;

// Overrides of a skill's knobs; below 0: the skill's own.
struct SkillKnobs {
  double reactionMs = -1.0, errorMm = -1.0, misread = -1.0, lateTrap = -1.0, lookAhead = -1.0;

  // Zero counts as an override: --misread 0 sets the chance to 0, while a knob left at -1 keeps
  // the skill's value.
  bool any() const { return reactionMs >= 0 || errorMm >= 0 || misread >= 0 || lateTrap >= 0 || lookAhead >= 0; }
  // Copies just the knobs that were given and checks no upper bound; RunBalance calls Check first.
  void ApplyTo(bot::Skill& s) const {
    if (reactionMs >= 0) s.reactionMs = reactionMs;
    if (errorMm >= 0) s.steeringErrorMm = errorMm;
    if (misread >= 0) s.misreadChance = misread;
    if (lateTrap >= 0) s.lateTrapChance = lateTrap;
    if (lookAhead >= 0) s.lookAheadSeconds = lookAhead;
  }
  // Why the knobs cannot be taken, or empty.
  std::string Check() const {
    // Just the upper ends are tested here, because a value below 0 means the knob was not given.
    if (reactionMs > 5000.0) return "--reaction takes 0 to 5000 ms";
    if (errorMm > 60.0) return "--steering-error takes 0 to 60 mm";
    if (misread > 1.0 || lateTrap > 1.0) return "--misread and --late-trap take a chance from 0 to 1";
    // The look-ahead has a lower end too: 0.1 is refused, 0.2 is taken, and -1 passes as not
    // given.
    if (lookAhead >= 0.0 && (lookAhead < 0.2 || lookAhead > 30.0)) return "--look-ahead takes 0.2 to 30 s";
    return {};
  }
  // CLI11 keeps references to these members and writes into them while parsing, so the struct has
  // to outlive the app's parse. Both balance and balance-career call this, which keeps the option
  // names the same on the two sides.
  void Register(CLI::App* cmd) {
    cmd->add_option("--reaction", reactionMs, "override the skill's reaction time, ms");
    cmd->add_option("--steering-error", errorMm,
                    "override the skill's steering error, mm on a 6.1-inch phone (standard deviation)");
    cmd->add_option("--misread", misread, "override the skill's chance to read a gate the wrong way round");
    cmd->add_option("--late-trap", lateTrap, "override the skill's chance to notice a trap late");
    cmd->add_option("--look-ahead", lookAhead, "override the skill's look-ahead, real seconds");
  }
};

// Switches over a policy's preset.
struct PolicyKnobs {
  bool noShop = false, noVideos = false;
  double watchShare = -1.0;

  // The two switches can turn a preset's shop or videos off but not on; a watch share of 0 is a
  // real value and replaces the preset's.
  void ApplyTo(bot::Policy& p) const {
    if (noShop) p.shop = false;
    if (noVideos) p.videos = false;
    if (watchShare >= 0.0) p.watchShare = watchShare;
  }
  void Register(CLI::App* cmd) {
    cmd->add_flag("--no-shop", noShop, "never shop: no gift, costumes or paid upgrades");
    cmd->add_flag("--no-videos", noVideos, "never watch a rewarded video");
    cmd->add_option("--watch-share", watchShare, "share of the videos offered that are watched, 0 to 1")
        ->check(CLI::Range(0.0, 1.0));
  }
};

// What the user typed for balance, mostly still as text. RunBalance turns it into SweepOptions and
// refuses bad values before a career starts.
struct BalanceArgs {
  std::string levels = "1-10";
  std::string seeds = "1-5";
  std::vector<std::string> tunings;
  std::string policy = "player";
  std::string skill = "median";
  std::string bot = "steer";
  std::string bands = balance::kDefaultBands;
  std::string ads;
  SkillKnobs knobs;
  PolicyKnobs policyKnobs;
  int attempts = 3;
  double maxSeconds = 600.0;
  // 0 is resolved in Sweep to the cores less one, at least 1: 8 cores give 7 careers at once, and
  // a single core still gives 1.
  int jobs = 0;
  std::string shard = "1/1";
  std::string out = "balance";
  // When resume is set, RunBalance takes the settings from that folder and ignores most of the
  // other fields.
  std::string resume, targets;
  bool noReport = false;
  bool recordLosses = false;
  int lossesPerLevel = 3;
};

// The input of one career. Its defaults are not those of BalanceArgs: policy "none" against
// "player" and skill "perfect" against "median", so a caller that wants the sweep's player has to
// name both.
struct CareerArgs {
  std::string levels;
  std::uint64_t seed = 1;
  std::string tuning, tuningName = "shipped", ads;
  std::string policy = "none", skill = "perfect", bot = "steer";
  SkillKnobs knobs;
  PolicyKnobs policyKnobs;
  int attempts = 3;
  double maxSeconds = 600.0;
  // A folder here, not a switch as in BalanceArgs; empty keeps no replays.
  std::string recordLosses;
  int lossesPerLevel = 3;
};

struct MergeArgs {
  std::vector<std::string> dirs;
  std::string out = "balance";
  bool noReport = false;
};

using cli::Fail;

constexpr std::size_t kSmallFileBytes = std::size_t{1} << 20;

// Regular files only (a FIFO would hang the tool), at most 1 MiB.
std::optional<std::string> ReadSmallFile(const std::string& path) {
  // A file that is missing, too large or not a regular one gives the same nullopt, so the caller
  // cannot tell which it was.
  vx::DataFileRead r = vx::ReadDataFile(*vx::PrefFileSystem::Posix(), path, kSmallFileBytes);
  if (!r.ok()) return std::nullopt;
  return std::move(r.text);
}

// Seeds "S1-S2" or "S" into [first, last], whole numbers of 0 or more.
bool Seeds(const std::string& text, std::uint64_t& first, std::uint64_t& last) {
  std::smatch m;
  // Nine digits at most keep stoull far from overflow. "7" gives 7 to 7 and "3-5" gives 3 to 5;
  // "5-3" matches the pattern but fails the comparison at the end.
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

// Plays the sweep and says where it went; a failed career leaves the others' figures and exit 1.
void Sweep(balance::SweepOptions& o, int jobs, bool report) {
  // Shared by a new sweep and a resumed one; it fills in the fields that belong to this run and
  // not to the sweep's settings.
  const char* cmd = "balance";
  // Every core but one, so the machine stays usable while it plays.
  o.jobs = jobs == 0 ? std::max(1, balance::AvailableCores() - 1) : jobs;
  // Careers are played by further processes of this same program, so without its own path there is
  // nothing to start.
  o.program = balance::SelfExecutable();
  o.report = report;
  if (o.program.empty()) Fail(cmd, "cannot find this program's own executable to start players", 1);
  std::string failed;
  // An error with no failed career means the sweep itself broke, and it ends here before the
  // output files are announced. When careers failed, the line about the files still comes first
  // and the failure is raised after it.
  if (const std::string err = balance::RunSweep(o, &failed); !err.empty() && failed.empty()) Fail(cmd, err, 1);
  std::cerr << "balance: " << (o.report ? "report.html, " : "")
            << "summary.json, summary.csv and runs.jsonl in " << o.out.string() << "\n";
  if (!failed.empty())
    Fail(cmd, "some careers failed (the others' figures are written; summary.json lists them): " + failed, 1);
}

// Either resumes a sweep from its folder or builds new options from the arguments. In the second
// case the names, ranges and files are tested first and Sweep comes last, so a typing mistake does
// not cost playing time.
void RunBalance(const BalanceArgs& a) {
  const char* cmd = "balance";
  if (a.jobs < 0) Fail(cmd, "--jobs must be at least 1 (or 0: every core but one)");
  // This branch returns early: with --resume, options such as --levels or --skill are neither used
  // nor checked.
  if (!a.resume.empty()) {
    std::string why;
    auto o = balance::ResumeOptions(a.resume, &why);
    if (!o) Fail(cmd, "--resume: " + why);
    // Asked again, or as the sweep was started: the resumed careers keep their losses too.
    if (a.recordLosses) {
      if (o->lossesPerLevel == 0)
        std::cerr << "balance: the sweep was started without --record-losses: only the careers played now "
                     "keep replays, and they play the layouts a recording sweep plays\n";
      // The count comes from this call, so it also replaces a different count that the folder's
      // settings held.
      o->lossesPerLevel = a.lossesPerLevel;
    }
    Sweep(*o, a.jobs, !a.noReport);
    return;
  }
  balance::SweepOptions o;
  balance::SummarySettings& s = o.settings;
  std::string why;
  const auto levels = cli::ParseLevels(a.levels, &why);
  if (!levels) Fail(cmd, "--levels: " + why);
  std::tie(s.firstLevel, s.lastLevel) = *levels;
  if (!Seeds(a.seeds, s.firstSeed, s.lastSeed)) Fail(cmd, "--seeds takes S1-S2 or S with S1 <= S2, e.g. 1-5");
  auto policy = bot::PolicyNamed(a.policy);
  if (!policy) Fail(cmd, "no policy \"" + a.policy + "\"; policies: " + Names(bot::PolicyNames()));
  // The switches go in before Label() is asked below, so the label is made from the policy as it
  // will be played.
  a.policyKnobs.ApplyTo(*policy);
  auto skill = bot::SkillNamed(a.skill);
  if (!skill) Fail(cmd, "no skill \"" + a.skill + "\"; skills: " + Names(bot::SkillNames()));
  if (const std::string bad = a.knobs.Check(); !bad.empty()) Fail(cmd, bad);
  // A changed knob makes a skill of its own, named after its knobs so the runs say what played.
  if (a.knobs.any()) {
    // The knobs go in before the name is built, because Knobs() describes the changed skill.
    // RunCareer cuts such a name at its first "(" to find the preset again.
    a.knobs.ApplyTo(*skill);
    skill->name = a.skill + "(" + skill->Knobs() + ")";
  }
  // The bot made here is dropped at once; making it is the test that the name is known, and just
  // the name is passed on.
  if (!bot::MakeBot(a.bot)) Fail(cmd, "no bot \"" + a.bot + "\"; bots: " + Names(bot::BotNames()));
  if (a.attempts < 1) Fail(cmd, "--attempts must be at least 1");
  std::smatch m;
  // Six digits at most keep stoi within an int.
  static const std::regex shard(R"(^\s*(\d{1,6})\s*/\s*(\d{1,6})\s*$)");
  if (!std::regex_match(a.shard, m, shard)) Fail(cmd, "--shard takes K/N, e.g. 2/4");
  o.shard = {std::stoi(m[1].str()), std::stoi(m[2].str())};
  // The pattern lets 0 through, so the range is tested here: 0/4 and 5/4 are refused, 1/4 to 4/4
  // are taken.
  if (o.shard.count < 1 || o.shard.index < 1 || o.shard.index > o.shard.count)
    Fail(cmd, "--shard needs 1 <= K <= N");
  const auto bands = balance::ParseBands(a.bands, &why);
  if (!bands) Fail(cmd, "--band " + why);
  s.bands = *bands;
  {
    bool off = false;
    // ForRun gives nothing both when ads are switched off and when the text is bad; the off flag
    // tells the two apart, and just the second is an error. The settings read here are dropped and
    // the text itself is stored.
    if (!vx::AdSettings::ForRun(std::nullopt, a.ads, &off, &why) && !off) Fail(cmd, "--ads: " + why);
  }
  s.ads = a.ads;
  // The settings take the names that describe the sweep, while the options take the policy and
  // skill objects themselves.
  s.policy = policy->Label();
  o.policy = *policy;
  s.skill = skill->name;
  o.skill = *skill;
  s.bot = a.bot;
  s.attempts = a.attempts;
  if (a.tunings.empty()) {
    // Without --tuning the sweep still has one entry, an empty set of overrides, with no file
    // beside it.
    s.tunings.push_back({"shipped", nlohmann::json::object()});
    o.tuningFiles.push_back(std::nullopt);
  }
  for (const std::string& file : a.tunings) {
    // tunings and tuningFiles grow together, so the same index means the same tuning in both;
    // whoever adds to one has to add to the other.
    auto t = balance::ReadTuning(file, &why);
    if (!t) Fail(cmd, "--tuning " + why);
    // The test is on the tuning's name, not its path, so two different files that get the same
    // name are refused as well.
    for (const auto& other : s.tunings)
      if (other.name == t->name) Fail(cmd, "--tuning " + file + " is given twice");
    s.tunings.push_back(std::move(*t));
    // An absolute path stays right whatever folder a later reader of it works in.
    o.tuningFiles.push_back(fs::absolute(file));
  }
  // Without --record-losses the given --losses-per-level has no effect.
  if (a.recordLosses) o.lossesPerLevel = a.lossesPerLevel;
  if (!a.targets.empty()) {
    const auto text = ReadSmallFile(a.targets);
    // A file that cannot be read, is too large or does not parse becomes a JSON null, so the
    // single object test below catches all three along with valid JSON of another type.
    const auto j = text ? vx::ParseBoundedJson(*text, kSmallFileBytes, nullptr).value_or(nlohmann::json())
                        : nlohmann::json();
    if (!j.is_object()) Fail(cmd, "--targets " + a.targets + " is not a JSON object (docs/balancing.md shows one)");
    s.targets = j;
  }
  o.maxSeconds = a.maxSeconds;
  o.out = a.out;
  Sweep(o, a.jobs, !a.noReport);
}

// Plays one career and talks to its reader in JSON lines on stdout: the lines PlayCareer hands
// over, then one with "done" or "error".
void RunCareer(const CareerArgs& a) {
  balance::CareerPlan plan;
  const auto fail = [](const std::string& why) {
    // The reason goes to stdout as JSON because the reader takes its lines from there; endl
    // flushes it before the throw. The code 2 marks a bad argument, as against the 1 used further
    // down for a career that failed.
    std::cout << nlohmann::json{{"error", why}}.dump() << std::endl;
    throw CLI::RuntimeError(cli::kBadArgument);
  };
  std::string why;
  const auto levels = cli::ParseLevels(a.levels, &why);
  if (!levels) fail("--levels: " + why);
  std::tie(plan.firstLevel, plan.lastLevel) = *levels;
  plan.seed = a.seed;
  // An empty path leaves the plan's tuning unset, which goes with the default name "shipped".
  if (!a.tuning.empty()) plan.tuning = a.tuning;
  plan.tuningName = a.tuningName;
  plan.ads = a.ads;
  auto policy = bot::PolicyNamed(a.policy);
  // Cuts off the knobs that RunBalance put into the name: "median(...)" is looked up as "median".
  // Without a bracket find gives npos and substr takes the whole name.
  auto skill = bot::SkillNamed(a.skill.substr(0, a.skill.find('(')));
  if (!policy || !skill) fail("unknown policy or skill");
  a.policyKnobs.ApplyTo(*policy);
  plan.policy = *policy;
  // The name carries the knobs just as text; their values have to come in again as options and are
  // applied here.
  a.knobs.ApplyTo(*skill);
  // Puts the full name back over the preset's, so that the career is played under the name the
  // sweep knows.
  skill->name = a.skill;
  plan.skill = *skill;
  plan.botName = a.bot;
  plan.attempts = a.attempts;
  plan.maxSeconds = a.maxSeconds;
  if (!a.recordLosses.empty()) {
    // The replay fields are filled in together, and just when a folder was given.
    plan.lossReplays = a.recordLosses;
    plan.lossesPerLevel = a.lossesPerLevel;
    // PlayCareer is handed the writer as a function and gets back what replay::Write returns.
    plan.writeReplay = [](const fs::path& file, const replay::Replay& r) { return replay::Write(file, r); };
  }
  // Each line is flushed as it is written, so a reader gets it at once, and lines already written
  // survive a career that fails later.
  const std::string err =
      balance::PlayCareer(plan, [](const nlohmann::json& line) { std::cout << line.dump() << std::endl; });
  if (!err.empty()) {
    std::cout << nlohmann::json{{"error", err}}.dump() << std::endl;
    throw CLI::RuntimeError(1);
  }
  // Marks a career that ran to its end; a stream that stops with neither this line nor an error
  // line was cut short.
  std::cout << nlohmann::json{{"done", true}}.dump() << std::endl;
}

void RunMerge(const MergeArgs& a) {
  std::vector<fs::path> dirs(a.dirs.begin(), a.dirs.end());
  // Fail is called without a code here, so a merge that does not work exits with 2, unlike a sweep
  // that fails, which gives 1.
  if (const std::string err = balance::MergeSweeps(dirs, a.out, !a.noReport); !err.empty())
    Fail("balance-merge", err);
  std::cerr << "balance-merge: " << dirs.size() << " folders into " << a.out << "\n";
}

}  // namespace

void RegisterBalance(CLI::App& app) {
  // The options write into this object during the parse and the callback reads it afterwards. The
  // callback's copy of the shared pointer keeps it alive once this function has returned; merge
  // and career below do the same.
  auto args = std::make_shared<BalanceArgs>();
  CLI::App* cmd = app.add_subcommand(
      "balance", "careers of a bot over a range of levels, per seed and tuning file, summed up with charts");
  cmd->add_option("--levels", args->levels, "levels each career plays, A-B (default 1-10)");
  cmd->add_option("--seeds", args->seeds, "one career per seed, S1-S2 (default 1-5)");
  cmd->add_option("--tuning", args->tunings,
                  "tuning file (remote key -> text, as tuning.json); repeat to compare; "
                  "default: the shipped values");
  cmd->add_option("--policy", args->policy,
                  "between levels: player (default: shops, watches every video), casual (shops on half the "
                  "visits, watches half the videos) or none");
  args->policyKnobs.Register(cmd);
  cmd->add_option("--skill", args->skill,
                  "how well it plays: novice, median (default) or expert (people), or perfect (the bot of play)");
  args->knobs.Register(cmd);
  cmd->add_option("--bot", args->bot, "steering bot: steer (default) or straight");
  // There is no check on the option itself; RunBalance refuses a value below 1.
  cmd->add_option("--attempts", args->attempts, "attempts per level before a career moves on (default 3)");
  cmd->add_option("--max-seconds", args->maxSeconds, "game seconds an attempt may take (default 600)")
      ->check(cli::Seconds(false));
  cmd->add_option(
      "--band", args->bands,
      std::string("target win rate per attempt by level (default ") + balance::kDefaultBands + ")");
  cmd->add_option("--ads", args->ads,
                  "the local ad network: KEY=VALUE,... over its defaults (as play takes it), "
                  "or off for no ads");
  // RunBalance refuses a negative number, and does so for a resumed sweep too.
  cmd->add_option("--jobs", args->jobs, "careers played at once (default: every core but one)");
  cmd->add_option("--resume", args->resume,
                  "continue the broken sweep in this folder: careers it finished are kept, the rest play "
                  "(the folder's own settings, its kept losses included; only --jobs, --no-report and "
                  "--record-losses are taken)");
  cmd->add_option("--targets", args->targets,
                  "the designer's targets, a JSON file (docs/balancing.md); default: the genre's");
  cmd->add_option("--shard", args->shard, "play the K-th of N slices of the careers, K/N (default 1/1)");
  cmd->add_option("--out", args->out,
                  "folder for runs.jsonl, summary.json, summary.csv, report.html (default balance)");
  cmd->add_flag("--no-report", args->noReport, "skip drawing report.html");
  cmd->add_flag("--record-losses", args->recordLosses,
                "keep replays of lost attempts in OUT/replays (listed in index.json, linked from the report); "
                "recording rebuilds each level from its replay's state, so the layouts differ from a sweep "
                "without it");
  cmd->add_option("--losses-per-level", args->lossesPerLevel,
                  "with --record-losses: replays kept a level and tuning, the first by seed (default 3)")
      ->check(CLI::Range(1, 100));
  // Runs inside the parse, once the options are filled in, so a Fail in RunBalance reaches the
  // handlers in RunCli.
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
  // The empty description and the empty group keep this command out of the help; it still parses
  // like any other.
  CLI::App* c = app.add_subcommand("balance-career", "");
  c->group("");
  // Required because CareerArgs has no default range, unlike BalanceArgs.
  c->add_option("--levels", career->levels)->required();
  c->add_option("--seed", career->seed)->check(cli::Unsigned());
  c->add_option("--tuning", career->tuning);
  c->add_option("--tuning-name", career->tuningName);
  c->add_option("--ads", career->ads);
  c->add_option("--policy", career->policy);
  career->policyKnobs.Register(c);
  c->add_option("--skill", career->skill);
  c->add_option("--bot", career->bot);
  career->knobs.Register(c);
  c->add_option("--attempts", career->attempts);
  c->add_option("--max-seconds", career->maxSeconds);
  c->add_option("--record-losses", career->recordLosses);
  // Has no range check here, in contrast to the option of the same name on balance, which takes 1
  // to 100.
  c->add_option("--losses-per-level", career->lossesPerLevel);
  c->callback([career] { RunCareer(*career); });
}

}  // namespace vexa::sim
