/*
 * Plays a sweep of careers in worker processes and turns their output into a folder of results, or
 * joins the folders of several shards into one. RunSweep writes sweep.json and the tuning copies
 * first, appends each attempt to runs.jsonl as a worker reports it, and at the end hands the
 * collected runs to WriteSweep, where MergeSweeps ends too. ResumeOptions rebuilds the options
 * from that sweep.json, after which RunSweep keeps the complete careers and plays the rest. A
 * failed career is noted while the others go on; a failed write to the log makes RunSweep return
 * before any summary is written.
 */
#include "automation/balance/Balance.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "automation/balance/Progress.h"
#include "automation/balance/Workers.h"
#include "platform/services/Analytics.h"
#include "platform/storage/BoundedJson.h"
#include "platform/storage/DataFile.h"

extern char** environ;

namespace vexa::balance {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One attempt's line, or a sweep's settings: a few KiB; this bounds what a shard from elsewhere holds.
constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;

// Replaces the whole file. The close comes before the check, so that an error in the last flush,
// such as a full disk, also counts as a failure.
bool WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

std::optional<std::string> ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Exact text of a number for a child's command line.
std::string Text(double v) {
  char buf[40];
  // 17 significant digits let a double be read back to the same value: 0.1 becomes
  // 0.10000000000000001. The longest such text has 24 characters, so the buffer holds it.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Slice 2 of 4 is written as [2, 4], the pair that ResumeOptions and MergeSweeps check for.
json ShardsJson(const std::vector<Shard>& shards) {
  json j = json::array();
  for (const Shard& s : shards) j.push_back({s.index, s.count});
  return j;
}

}  // namespace

std::optional<Tuning> ReadTuning(const fs::path& file, std::string* why) {
  const vx::DataFileRead read = vx::ReadDataFile(*vx::PrefFileSystem::Posix(), file, vx::kSettingsMaxBytes);
  if (!read.ok()) {
    if (why) *why = "cannot read " + file.string() + (read.problem.empty() ? "" : ": " + read.problem);
    return std::nullopt;
  }
  std::string reason;
  const auto values = vx::Analytics::ParseRemoteConfig(read.text, &reason);
  if (!values) {
    if (why) *why = file.string() + ": " + reason;
    return std::nullopt;
  }
  Tuning t;
  t.name = file.string();
  for (const auto& [k, v] : *values) t.values[k] = v;
  return t;
}

std::string RenderReport(const fs::path& dir) {
  // The charting script sits next to the tool after a build; else it is looked up on the PATH.
  const fs::path beside = SelfExecutable().parent_path() / "balance-report";
  const std::string script = fs::exists(beside) ? beside.string() : std::string("balance-report");
  std::vector<std::string> argv{script, dir.string()};
  // These pointers lead into the strings of argv, so argv must not change once they are taken.
  // posix_spawnp needs the null at the end of the list.
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  // The script is started without a shell, so a folder name with spaces needs no quoting. The call
  // returns its error number; anything but 0 means there is no child to wait for.
  if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
    return "could not start " + script + " (report.html not drawn; run scripts/balance-report " + dir.string() + ")";
  int status = 0;
  // A signal can interrupt the wait. Without the repeat, status would still be 0 and read as a
  // successful exit.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "balance-report failed (report.html not drawn; the message is above)";
  return {};
}

// Each career kept up to `perLevel` losses of a level; of all careers' the first `perLevel` a level
// and tuning stay (by seed, then attempt), the others' files go and their runs lose the name.
static std::string KeepFirstLosses(const fs::path& dir, std::vector<json>& runs, int perLevel) {
  // Pointers into the caller's runs, so erasing a replay name below changes the lines that get
  // written. The vector must not grow or shrink while they are held.
  std::vector<json*> lost;
  for (json& r : runs)
    if (r.contains("replay")) lost.push_back(&r);
  const auto key = [](const json* r) {
    return std::make_tuple(r->value("tuning", ""), r->value("level", 0), r->value("seed", std::uint64_t{0}),
                           r->value("attempt", 0));
  };
  // Workers run side by side, so lines arrive in no fixed order; the sort makes the choice
  // repeatable. With perLevel 2 and losses of seeds 5, 3 and 4 on one level, seeds 3 and 4 stay.
  std::sort(lost.begin(), lost.end(), [&](const json* a, const json* b) { return key(a) < key(b); });
  json index = json::array();
  std::map<std::pair<std::string, int>, int> count;
  for (json* r : lost) {
    const std::string name = r->at("replay").get<std::string>();
    if (++count[{r->value("tuning", ""), r->value("level", 0)}] > perLevel) {
      std::error_code ec;
      // A file that cannot be removed stays on disk without stopping the sweep, but its run loses
      // the name and the index does not list it.
      fs::remove(dir / name, ec);
      r->erase("replay");
      continue;
    }
    index.push_back({{"tuning", r->value("tuning", "")},
                     {"level", r->value("level", 0)},
                     {"seed", r->value("seed", std::uint64_t{0})},
                     {"attempt", r->value("attempt", 0)},
                     {"deaths", r->value("deaths", json::object())},
                     {"replay", name}});
  }
  std::error_code ec;
  // Needed when no career made the folder: index.json is written even without losses, as an empty
  // array. An error here shows up in the write that follows.
  fs::create_directories(dir, ec);
  if (!WriteText(dir / "index.json", index.dump(1) + "\n")) return "cannot write " + (dir / "index.json").string();
  return {};
}

std::string WriteSweep(const fs::path& out, const SummarySettings& settings, std::vector<json> runs,
                       const std::vector<Shard>& shards, bool report, const json& failures, int lossesPerLevel) {
  // Summed up first: runs that do not read leave no folder behind.
  SortRuns(settings, runs);
  std::string lines;
  for (const json& r : runs) lines += r.dump() + "\n";
  json summary = Summarize(settings, runs);
  summary["failures"] = failures;
  std::error_code ec;
  // An existing folder is no error, which RunSweep relies on: it has been writing into the same
  // one.
  fs::create_directories(out, ec);
  if (ec) return "cannot create " + out.string() + ": " + ec.message();
  json sweep{{"settings", settings.ToJson()}, {"shards", ShardsJson(shards)}, {"failures", failures}};
  if (lossesPerLevel > 0) sweep["lossesPerLevel"] = lossesPerLevel;
  // The runs last and by a rename: until then the lines written as the careers went stay whole.
  if (!WriteText(out / "summary.json", summary.dump(1) + "\n") || !WriteText(out / "summary.csv", SummaryCsv(summary)) ||
      !WriteText(out / "sweep.json", sweep.dump(1) + "\n") || !WriteText(out / "runs.jsonl.new", lines))
    return "cannot write into " + out.string();
  fs::rename(out / "runs.jsonl.new", out / "runs.jsonl", ec);
  if (ec) return "cannot write " + (out / "runs.jsonl").string() + ": " + ec.message();
  // Drawn last because the script reads the files written above. If it fails, its message is
  // returned although the data files are in place.
  return report ? RenderReport(out) : std::string();
}

namespace {

// Where a career stands in the folder: its runs, and whether they reach the end of the range.
struct CareerKey {
  std::string tuning;
  std::uint64_t seed;
  // By hand: the web build's libc++ has no three-way comparison of strings.
  bool operator<(const CareerKey& o) const { return std::tie(tuning, seed) < std::tie(o.tuning, o.seed); }
};

bool IsReplayName(const json& name) {
  if (!name.is_string()) return false;
  const std::string n = name.get<std::string>();
  const std::string tail = ".replay.gz";
  // The name must be longer than the tail, so ".replay.gz" alone is refused and the subtraction
  // below cannot wrap around. With no slash among the allowed characters, the name cannot lead out
  // of its folder.
  return n.size() > tail.size() && n.size() < 256 && n.front() != '.' &&
         n.compare(n.size() - tail.size(), tail.size(), tail) == 0 &&
         std::all_of(n.begin(), n.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
         });
}

// Judges a career by its last line, so the lines must be in the order played. With 3 attempts a
// level, a loss on attempt 2 of the last level is unfinished; a win there, or a loss on attempt 3,
// is complete.
bool Complete(const SummarySettings& s, const std::vector<json>& career) {
  if (career.empty()) return false;
  const json& last = career.back();
  const auto level = vx::JsonToInt(last.value("level", json()));
  const auto attempt = vx::JsonToInt(last.value("attempt", json()));
  const json won = last.value("won", json());
  // An empty optional never equals a number, so a level that is no integer makes the career
  // incomplete. attempt is tested before it is dereferenced.
  return level == s.lastLevel && won.is_boolean() && attempt && (won.get<bool>() || *attempt >= s.attempts);
}

// A line of a broken sweep's runs.jsonl, or nullopt when it is not an attempt this tool wrote: the
// folder is outside input by then, so it is read as warily as any other file.
std::optional<json> AttemptLine(const std::string& line) {
  // The last line of a broken sweep may be cut off in the middle. It does not parse and is
  // skipped, so its career lacks an end and plays again.
  auto r = vx::ParseBoundedJson(line, std::size_t{1} << 20, nullptr);
  if (!r || !r->is_object()) return std::nullopt;
  const json& tuning = r->value("tuning", json());
  const json& seed = r->value("seed", json());
  // RunSweep builds its key from tuning and seed with get, which would throw on a wrong type. The
  // unsigned test also refuses a negative seed.
  if (!tuning.is_string() || !seed.is_number_unsigned() || !vx::JsonToInt(r->value("level", json())))
    return std::nullopt;
  // A replay is named by a plain file of the replays folder, which keeping the first losses may
  // remove: any other name is dropped, never followed.
  if (r->contains("replay") && !IsReplayName(r->value("replay", json()))) r->erase("replay");
  return r;
}

}  // namespace

std::optional<SweepOptions> ResumeOptions(const fs::path& dir, std::string* why) {
  const auto text = ReadText(dir / "sweep.json");
  // A missing or unreadable file becomes a null value here, so those failures and bad settings all
  // end in the one message below.
  const json sweep = text ? vx::ParseBoundedJson(*text, std::size_t{16} << 20, nullptr).value_or(json()) : json();
  std::string reason;
  const auto settings = sweep.is_object() && sweep.contains("settings")
                            ? SummarySettings::FromJson(sweep.at("settings"), &reason)
                            : std::nullopt;
  const json shards = settings ? sweep.value("shards", json()) : json();
  // RunSweep writes exactly one pair, as its options hold one shard. A list of several, or a pair
  // without whole numbers, is refused.
  const bool oneShard = shards.is_array() && shards.size() == 1 && shards[0].is_array() && shards[0].size() == 2 &&
                        vx::JsonToInt(shards[0][0]) && vx::JsonToInt(shards[0][1]);
  if (!settings || !oneShard) {
    if (why) *why = (dir / "sweep.json").string() + " is not the start of a sweep" + (reason.empty() ? "" : ": " + reason);
    return std::nullopt;
  }
  SweepOptions o;
  o.settings = *settings;
  // Reads back the player block that RunSweep fills before it writes sweep.json. A part that is
  // absent is read from an empty object, and maxSeconds keeps its default.
  o.skill.Read(settings->player.value("skill", json::object()));
  o.policy.Read(settings->player.value("policy", json::object()));
  o.maxSeconds = settings->player.value("maxSeconds", o.maxSeconds);
  o.shard = {*vx::JsonToInt(shards[0][0]), *vx::JsonToInt(shards[0][1])};
  // Only sized here, one empty slot per tuning. RunSweep fills the slots with the folder's own
  // copies when resume is set, so the files first given need not exist any more.
  o.tuningFiles.assign(settings->tunings.size(), std::nullopt);
  // A sweep that kept its losses goes on keeping them.
  if (const auto n = vx::JsonToInt(sweep.value("lossesPerLevel", json(0))); n && *n >= 0 && *n <= kMaxLossesPerLevel)
    o.lossesPerLevel = *n;
  // The folder does not store program, jobs or report. They keep their defaults, and program stays
  // empty until the caller sets it, which must happen before RunSweep starts careers with it.
  o.out = dir;
  o.resume = true;
  return o;
}

std::string RunSweep(const SweepOptions& options, std::string* failed) {
  SweepOptions o = options;
  SummarySettings& s = o.settings;
  // Has to precede the writing of sweep.json, because ResumeOptions takes skill, policy and
  // maxSeconds from this block.
  s.player = {{"skill", o.skill.ToJson()}, {"policy", o.policy.ToJson()}, {"maxSeconds", o.maxSeconds}};
  std::error_code ec;
  fs::create_directories(o.out / "tunings", ec);
  if (ec) return "cannot create " + o.out.string() + ": " + ec.message();

  // What a broken sweep left: the careers that reached the end are kept, the rest play again.
  std::map<CareerKey, std::vector<json>> kept;
  if (o.resume) {
    const auto lines = ReadText(o.out / "runs.jsonl");
    std::istringstream in(lines ? *lines : std::string());
    for (std::string line; std::getline(in, line);) {
      if (auto r = AttemptLine(line))
        kept[{r->at("tuning").get<std::string>(), r->at("seed").get<std::uint64_t>()}].push_back(std::move(*r));
    }
    // Runs after the whole file is read, since the lines of careers played side by side are mixed
    // and an end may come late.
    std::erase_if(kept, [&](const auto& k) { return !Complete(s, k.second); });
  }
  // The folder holds everything a resume needs: the settings, each tuning file's values and
  // whether losses are kept.
  json sweep{{"settings", s.ToJson()}, {"shards", ShardsJson({o.shard})}};
  if (o.lossesPerLevel > 0) sweep["lossesPerLevel"] = o.lossesPerLevel;
  if (!WriteText(o.out / "sweep.json", sweep.dump(1) + "\n")) return "cannot write into " + o.out.string();
  for (std::size_t t = 0; t < s.tunings.size(); ++t) {
    const fs::path copy = o.out / "tunings" / (std::to_string(t + 1) + ".json");
    if (!WriteText(copy, s.tunings[t].values.dump(1) + "\n")) return "cannot write " + copy.string();
    // The careers get the copy, so editing the given file during the sweep changes nothing. On a
    // resume every slot gets a path, as ResumeOptions leaves them empty. tuningFiles must have one
    // entry per tuning.
    if (o.tuningFiles[t] || o.resume) o.tuningFiles[t] = fs::absolute(copy);
  }
  std::vector<json> runs;
  // This text replaces the old runs.jsonl. Lines of careers that play again are dropped with it;
  // otherwise their old and new attempts would both count.
  std::string keptLines;
  for (auto& [key, list] : kept)
    for (json& r : list) {
      // Written out before the move empties the object. The kept runs also go into runs, because
      // the summary covers them together with the new ones.
      keptLines += r.dump() + "\n";
      runs.push_back(std::move(r));
    }
  // Attempts go to runs.jsonl as they end, so a sweep that breaks keeps what it played.
  if (!WriteText(o.out / "runs.jsonl", keptLines)) return "cannot write into " + o.out.string();
  std::ofstream log(o.out / "runs.jsonl", std::ios::binary | std::ios::app);

  struct Unit {
    std::size_t tuning;
    std::uint64_t seed;
  };
  std::vector<Unit> units;
  // Numbers every career of the full sweep, including kept ones and those of other shards, so a
  // resume cuts the same slice. With 2 tunings and seeds 1 to 3 the numbers run from 0 to 5; shard
  // 2 of 3 takes those with remainder 1, which are 1 and 4: seed 2 with each tuning.
  std::size_t index = 0;
  for (std::size_t t = 0; t < s.tunings.size(); ++t)
    for (std::uint64_t seed = s.firstSeed; seed <= s.lastSeed; ++seed, ++index)
      if (static_cast<int>(index % static_cast<std::size_t>(o.shard.count)) == o.shard.index - 1 &&
          !kept.count({s.tunings[t].name, seed}))
        units.push_back({t, seed});

  std::vector<std::vector<std::string>> commands;
  const std::string seconds = Text(o.maxSeconds);
  for (const Unit& u : units) {
    std::vector<std::string> c{o.program.string(), "balance-career",
                               "--levels", std::to_string(s.firstLevel) + "-" + std::to_string(s.lastLevel),
                               "--seed", std::to_string(u.seed),
                               "--policy", o.policy.name,
                               "--watch-share", Text(o.policy.watchShare),
                               "--skill", s.skill,
                               "--bot", s.bot,
                               "--attempts", std::to_string(s.attempts),
                               "--max-seconds", seconds,
                               "--tuning-name", s.tunings[u.tuning].name,
                               "--reaction", Text(o.skill.reactionMs),
                               "--steering-error", Text(o.skill.steeringErrorMm),
                               "--misread", Text(o.skill.misreadChance),
                               "--late-trap", Text(o.skill.lateTrapChance),
                               "--look-ahead", Text(o.skill.lookAheadSeconds)};
    if (!o.policy.shop) c.push_back("--no-shop");
    if (!o.policy.videos) c.push_back("--no-videos");
    if (!s.ads.empty()) {
      c.push_back("--ads");
      c.push_back(s.ads);
    }
    // Without a file the career plays the shipped values. The tuning's name is passed either way,
    // so its lines still fall under the right career.
    if (o.tuningFiles[u.tuning]) {
      c.push_back("--tuning");
      c.push_back(o.tuningFiles[u.tuning]->string());
    }
    if (o.lossesPerLevel > 0) {
      c.insert(c.end(), {"--record-losses", (o.out / "replays").string(), "--losses-per-level",
                         std::to_string(o.lossesPerLevel)});
    }
    // One command per unit, in the same order: the task number given to the events below indexes
    // units, done and errors alike.
    commands.push_back(std::move(c));
  }

  const int levels = s.lastLevel - s.firstLevel + 1;
  // Counts levels and not attempts, and only for careers still to play: 4 careers over levels 1 to
  // 10 make 40 steps.
  Progress progress(static_cast<int>(units.size()) * levels);
  std::vector<bool> done(units.size(), false);
  std::vector<std::string> errors(units.size());
  std::string fatal;
  auto where = [&](std::size_t task) {
    return "career of seed " + std::to_string(units[task].seed) + " with " + s.tunings[units[task].tuning].name;
  };
  WorkerEvents events;
  // Tells apart foreign output, an error, the closing "done" and an attempt. A line that is wrong
  // marks its own career and returns true; false comes back only when the log cannot be written.
  events.onLine = [&](std::size_t task, const std::string& line) {
    json j = vx::ParseBoundedJson(line, kMaxLineBytes, nullptr).value_or(json());
    if (!j.is_object()) {
      // Not ours: something in the game wrote to standard output. Pass it on rather than lose it.
      std::fprintf(stderr, "%s\n", line.c_str());
      return true;
    }
    if (j.contains("error")) {
      // One career failing says nothing about the others: they play on.
      errors[task] = j.at("error").is_string() ? j.at("error").get<std::string>() : j.at("error").dump();
      return true;
    }
    if (j.value("done", false)) {
      // onExit asks for this mark as well as exit code 0, so a child that stops early but exits
      // with 0 still counts as failed.
      done[task] = true;
      return true;
    }
    if (!j.contains("won") || !j.contains("attempt") || !j.contains("level")) {
      errors[task] = "a line from the player is not an attempt";
      return true;
    }
    // A level is over when it is won or its last attempt is lost. With 3 attempts, two losses and
    // a win advance the bar once, at the win.
    if (j.value("won", false) || j.value("attempt", 0) >= s.attempts) progress.Advance();
    log << line << "\n";
    // Flushing each line hands it to the system at once, so if this process is stopped, the
    // attempts logged so far are there for a resume.
    log.flush();
    if (!log) {
      fatal = "cannot write " + (o.out / "runs.jsonl").string();
      return false;
    }
    runs.push_back(std::move(j));
    return true;
  };
  events.onExit = [&](std::size_t task, int code) {
    // An error the career reported itself is kept, as it says more than the exit code.
    if (errors[task].empty() && (code != 0 || !done[task]))
      errors[task] = "ended early (exit code " + std::to_string(code) + ")";
  };
  // The events hold references to locals of this function, and the code below reads what they
  // filled in, so this relies on the call returning only after the last event.
  RunWorkers(commands, o.jobs, events);
  progress.Finish();
  log.close();
  if (!fatal.empty()) return fatal;
  // Attempts that a failed career did finish stay in runs and count in the summary; this list
  // names the career beside them.
  json failures = json::array();
  std::string list;
  for (std::size_t i = 0; i < units.size(); ++i)
    if (!errors[i].empty()) {
      failures.push_back({{"tuning", s.tunings[units[i].tuning].name}, {"seed", units[i].seed}, {"error", errors[i]}});
      list += (list.empty() ? "" : "; ") + where(i) + ": " + errors[i];
    }
  if (failed) *failed = list;
  // Comes before WriteSweep because it takes the replay names off runs whose files it removes, and
  // the lines written must agree with the folder.
  if (o.lossesPerLevel > 0)
    if (std::string why = KeepFirstLosses(o.out / "replays", runs, o.lossesPerLevel); !why.empty()) return why;
  return WriteSweep(o.out, s, std::move(runs), {o.shard}, o.report, failures, o.lossesPerLevel);
}

std::string MergeSweeps(const std::vector<fs::path>& dirs, const fs::path& out, bool report) {
  std::optional<SummarySettings> settings;
  std::string settingsText;
  std::vector<json> runs;
  std::vector<Shard> shards;
  json failures = json::array();
  std::set<std::pair<int, int>> seen;
  for (const fs::path& dir : dirs) {
    const auto sweepText = ReadText(dir / "sweep.json");
    const auto runsText = ReadText(dir / "runs.jsonl");
    if (!sweepText || !runsText) return dir.string() + " holds no sweep (sweep.json and runs.jsonl)";
    const json sweep = vx::ParseBoundedJson(*sweepText, kMaxLineBytes, nullptr).value_or(json());
    std::string why;
    const auto these = sweep.is_object() && sweep.contains("settings")
                           ? SummarySettings::FromJson(sweep.at("settings"), &why)
                           : std::nullopt;
    if (!these) return (dir / "sweep.json").string() + " does not read" + (why.empty() ? "" : ": " + why);
    if (!settings) {
      settings = these;
      // The first folder sets the settings for all. Both sides are compared after a pass through
      // FromJson and ToJson, so spacing in the files makes no difference.
      settingsText = these->ToJson().dump();
    } else if (these->ToJson().dump() != settingsText) {
      return dir.string() + " is a different sweep (levels, seeds, tuning files, policy, skill or bands differ)";
    }
    for (const json& f : sweep.value("failures", json::array())) failures.push_back(f);
    for (const json& sh : sweep.value("shards", json::array())) {
      const auto index = sh.is_array() && sh.size() == 2 ? vx::JsonToInt(sh[0]) : std::nullopt;
      const auto count = sh.is_array() && sh.size() == 2 ? vx::JsonToInt(sh[1]) : std::nullopt;
      if (!index || !count) return (dir / "sweep.json").string() + " has a shard that is not two whole numbers";
      const Shard x{*index, *count};
      // The count is part of the entry, so 1/2 and 1/3 do not clash here; the check of the splits
      // below reports them.
      if (!seen.insert({x.index, x.count}).second)
        return "shard " + std::to_string(x.index) + "/" + std::to_string(x.count) + " is given twice";
      shards.push_back(x);
    }
    std::istringstream in(*runsText);
    for (std::string line; std::getline(in, line);) {
      if (line.empty()) continue;
      auto r = vx::ParseBoundedJson(line, kMaxLineBytes, nullptr);
      // Stricter than a resume, which skips such a line and plays the career again. Here nothing
      // is replayed, so a skipped line would change the figures unnoticed.
      if (!r) return (dir / "runs.jsonl").string() + " has a line that does not read";
      runs.push_back(std::move(*r));
    }
  }
  if (!settings) return "no folders to merge";
  // Every slice of one split, or the merge would quietly report part of the sweep.
  const int count = shards.front().count;
  for (const Shard& x : shards)
    if (x.count != count) return "the folders come from different splits (shards of " + std::to_string(count) + " and " +
                                 std::to_string(x.count) + ")";
  // A split into 3 needs 1/3, 2/3 and 3/3. Given only the first and last, the message names shard
  // 2/3.
  for (int k = 1; k <= count; ++k)
    if (!seen.count({k, count})) return "shard " + std::to_string(k) + "/" + std::to_string(count) + " is missing";
  try {
    // The joined folder covers the whole sweep, so it is labelled as shard 1 of 1.
    return WriteSweep(out, *settings, std::move(runs), {{1, 1}}, report, failures);
  } catch (const std::exception& e) {
    // A run line of the wrong shape, from a shard written elsewhere.
    return "the runs of those folders do not read: " + std::string(e.what());
  }
}

}  // namespace vexa::balance
