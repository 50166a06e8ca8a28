// vexa-sim play: a bot plays a range of levels through the real input path and reports each one.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <regex>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "automation/balance/Workers.h"
#include "automation/bot/Bot.h"
#include "automation/bot/Pilot.h"
#include "automation/bot/Session.h"
#include "automation/replay/Attempt.h"
#include "automation/replay/Recorder.h"
#include "automation/replay/ReplayGzip.h"
#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/storage/PrefStore.h"
#include "progression/LevelManager.h"

namespace vexa::sim {

namespace {

struct PlayArgs {
  std::string levels = "1-5";
  std::optional<std::string> language;
  std::uint64_t seed = 1;
  // When this is set, Run hands over to RunSeeds and the single seed above is not used.
  std::string seeds;  // S1-S2: one run per seed, on several cores
  int jobs = 0;       // 0: every core
  std::string bot = "steer";
  std::string dataDir;
  int attempts = 3;
  // This limit counts the game's clock and the next one the wall clock, so a game whose clock
  // stands still is also stopped.
  double maxSeconds = 600.0;
  double maxRealSeconds = 600.0;
  bool json = false;
  bool verbose = false;
  bool refuseOffers = false;
  std::string recordDir;
  ServiceArgs services;
};

[[noreturn]] void Fail(const std::string& message, int code = 2) { cli::Fail("play", message, code); }

// A map is walked in key order, so the causes come out sorted: b twice and a once reads "a=1 b=2".
// No deaths give "-", which keeps the table's column filled.
std::string DeathsText(const std::map<std::string, int>& deaths) {
  std::string s;
  for (const auto& [cause, n] : deaths) s += (s.empty() ? "" : " ") + cause + "=" + std::to_string(n);
  return s.empty() ? "-" : s;
}

// One run per seed, each a copy of this tool on its own core (the game has globals, so never
// threads); the outputs are printed in seed order, so any --jobs prints the same.
void RunSeeds(const PlayArgs& a) {
  std::smatch m;
  // At most nine digits, so stoull cannot overflow; a single number S stands for S to S.
  static const std::regex range(R"(^\s*(\d{1,9})\s*(?:-\s*(\d{1,9}))?\s*$)");
  if (!std::regex_match(a.seeds, m, range)) Fail("--seeds takes S1-S2 or S, e.g. 1-5");
  const std::uint64_t first = std::stoull(m[1].str());
  const std::uint64_t last = m[2].matched ? std::stoull(m[2].str()) : first;
  if (last < first) Fail("--seeds needs S1 <= S2");
  // Several seeds would mean several processes using the same profile folder at once.
  if (!a.dataDir.empty() && last > first) Fail("--data-dir holds one profile: give one seed with it");
  if (a.jobs < 0) Fail("--jobs must be at least 1 (or 0: every core)");
  const std::filesystem::path self = balance::SelfExecutable();
  if (self.empty()) Fail("cannot find this program's own executable", 1);
  std::vector<std::vector<std::string>> commands;
  // Commands are added in seed order, so the index of a task is its seed less the first: 3-5 gives
  // tasks 0, 1 and 2. The printing below relies on this.
  for (std::uint64_t seed = first; seed <= last; ++seed) {
    // The copy gets --seed and not --seeds, so it plays the run itself and does not start copies
    // of its own.
    std::vector<std::string> c{self.string(), "play", "--levels", a.levels, "--seed", std::to_string(seed), "--bot",
                               a.bot, "--attempts", std::to_string(a.attempts), "--max-seconds",
                               std::to_string(a.maxSeconds)};
    // Empty values are left out and not passed as empty texts: the copy's own checks on --data-dir
    // and --record would refuse those.
    if (!a.dataDir.empty()) c.insert(c.end(), {"--data-dir", a.dataDir});
    if (!a.services.ads.empty()) c.insert(c.end(), {"--ads", a.services.ads});
    if (!a.services.review.empty()) c.insert(c.end(), {"--review", a.services.review});
    if (a.json) c.push_back("--json");
    if (a.verbose) c.push_back("--verbose");
    if (a.refuseOffers) c.push_back("--refuse-offers");
    if (!a.recordDir.empty()) c.insert(c.end(), {"--record", a.recordDir});
    c.insert(c.end(), {"--max-real-seconds", std::to_string(a.maxRealSeconds)});
    commands.push_back(std::move(c));
  }
  std::vector<std::string> out(commands.size());
  std::vector<bool> ended(commands.size(), false);
  std::size_t printed = 0;
  int worst = 0;
  balance::WorkerEvents events;
  // Lines are kept per task, because runs that go on at the same time would otherwise mix their
  // output.
  events.onLine = [&](std::size_t task, const std::string& line) {
    out[task] += line + "\n";
    return true;
  };
  events.onExit = [&](std::size_t task, int code) {
    ended[task] = true;
    // A negative code counts as 1. The greatest code wins, so runs ending in 0, 2 and 1 make the
    // whole exit with 2.
    worst = std::max(worst, code < 0 ? 1 : code);
    // Prints as far as the finished runs reach without a gap. With three runs, if the third ends
    // first nothing is printed; the first then prints itself, and the second prints itself and the
    // third.
    for (; printed < out.size() && ended[printed]; ++printed) {
      std::fputs(out[printed].c_str(), stdout);
      std::fflush(stdout);
    }
  };
  // The two handlers refer to local variables of this function, so they are good just for the
  // length of this call.
  balance::RunWorkers(commands, a.jobs == 0 ? balance::AvailableCores() : a.jobs, events);
  if (worst != 0) throw CLI::RuntimeError(worst);
}

void Run(const PlayArgs& a) {
  // Leaves before the checks below; each copy then tests its levels and bot for itself and reports
  // a bad one through its exit code.
  if (!a.seeds.empty()) return RunSeeds(a);
  std::string why;
  const auto range = cli::ParseLevels(a.levels, &why);
  if (!range) Fail("--levels: " + why);
  const auto [first, last] = *range;
  // play has a --verbose of its own, which takes the flag before it can fall through to the app's,
  // so the log level has to be set here as well.
  if (a.verbose) vx::SetLogLevel(vx::LogLevel::Info);
  if (a.attempts < 1) Fail("--attempts must be at least 1");
  std::unique_ptr<bot::Bot> bot = bot::MakeBot(a.bot);
  if (!bot) {
    std::string names;
    for (const auto& n : bot::BotNames()) names += " " + n;
    Fail("no bot named \"" + a.bot + "\"; bots:" + names);
  }

  GameOptions options;
  options.seed = a.seed;
  options.language = a.language;
  if (!a.dataDir.empty()) options.dataDir = a.dataDir;
  // Can end the command with a bad argument, so it comes before the costly session is built.
  ApplyServiceArgs(a.services, "play", options);
  // Held by pointer because recording replaces the whole session before each attempt.
  auto session = std::make_unique<bot::Session>(options);
  session->realTimeLimit = a.maxRealSeconds;
  // A profile that already stands on the first level is played as it is. Otherwise the level is
  // set, the reset builds it and one frame runs, in that order.
  if (LevelManager& lm = *session->game().levelManager; lm.CurrentGameLevel() != first) {
    lm.SetCurrentGameLevel(first);
    session->game().ResetScene();
    session->Frame();
  }
  std::unique_ptr<bot::Pilot> pilot;
  // A pilot is tied to the session it was made with, so each new session needs a new one. The
  // lambda refers to the session variable and not to one session, and so picks up the replacement;
  // it also sets the two switches again, which a new pilot does not have.
  auto newPilot = [&] {
    pilot = std::make_unique<bot::Pilot>(*session, *bot);
    pilot->verbose = a.verbose;
    pilot->takeOffers = !a.refuseOffers;
  };
  newPilot();

  nlohmann::json runs = nlohmann::json::array();
  int won = 0, lost = 0, skipped = 0, failedAttempts = 0;
  bool broken = false;
  if (!a.json)
    std::printf("%-6s %-7s %-5s %8s %6s %6s  %s\n", "level", "attempt", "won", "seconds", "crowd", "gems",
                "deaths");
  for (int level = first; level <= last && !broken; ++level) {
    bool done = false;
    // Ends on a win, on the last attempt or, through the break below, on an error.
    for (int attempt = 1; attempt <= a.attempts && !done; ++attempt) {
      std::optional<replay::Recorder> recorder;
      if (!a.recordDir.empty()) {
        // Each recorded attempt plays on a fresh game, exactly as its replay will start.
        replay::Header header = replay::Capture(*session);
        // The pilot refers to the session and has to go before it does.
        pilot.reset();
        // The old game is about to be destroyed, so its progress is saved first; if that fails the
        // run stops here and does not play on without it.
        if (!session->app().prefs().Save()) Fail("progress could not be saved before a recorded attempt", 1);
        // Frees the old game before the next one is made. Assigning straight away would build the
        // new game while the old one was still alive, and the game has globals that both would
        // share.
        session.reset();
        session = replay::SessionFor(header, options);
        // The limit belongs to the session object, so the new one has to be given it again.
        session->realTimeLimit = a.maxRealSeconds;
        newPilot();
        // The header is moved away here, after SessionFor has used it, so these two steps cannot
        // change places.
        recorder.emplace(*session, std::move(header));
      }
      bot::LevelReport r = pilot->PlayLevel(a.maxSeconds);
      if (recorder) {
        // For level 3, seed 7 and attempt 2 the name is level3-seed7-attempt2.replay.gz. The level
        // is the one the report gives, not the loop's counter.
        const std::filesystem::path file = std::filesystem::path(a.recordDir) /
            ("level" + std::to_string(r.level) + "-seed" + std::to_string(a.seed) + "-attempt" +
             std::to_string(attempt) + ".replay.gz");
        // A replay that cannot be written ends the run with 1, even if the attempt was won.
        if (std::string why = replay::Write(file, recorder->Finish()); !why.empty())
          Fail("cannot write " + file.string() + ": " + why, 1);
      }
      nlohmann::json j = r.ToJson();
      // The report does not know which try this was, so the number is added here.
      j["attempt"] = attempt;
      runs.push_back(j);
      if (!a.json)
        std::printf("%-6d %-7d %-5s %8.1f %6d %6.1f  %s%s%s\n", r.level, attempt, r.won ? "yes" : "no",
                    r.seconds, r.runnersAtFinish, r.gems, DeathsText(r.deaths).c_str(),
                    r.error.empty() ? "" : "  ! ", r.error.c_str());
      // An error is not a loss: it is counted neither as won nor as lost. The break ends the
      // attempts and broken ends the levels; the attempt's own entry and row are already in the
      // output.
      if (!r.error.empty()) {
        broken = true;
        break;
      }
      // After a win no level is set here, in contrast to the skip below, which has to move the
      // game on itself.
      if (r.won) {
        ++won;
        done = true;
      } else {
        // Counts attempts, not levels: with three attempts allowed, a level lost three times adds
        // 3 here and 1 to skipped.
        ++failedAttempts;
      }
    }
    if (!done && !broken) {
      // Out of attempts: move on as if the level had been won, so the run covers the range.
      ++lost;
      ++skipped;
      // As at the start, the level is set first, then the reset builds it and a frame runs, so
      // that the next attempt finds it ready.
      session->game().levelManager->SetCurrentGameLevel(level + 1);
      session->game().ResetScene();
      session->Frame();
    }
  }
  // "completed" turns false just on an error. A run of 1-5 with four levels won and one skipped
  // still counts as completed, and that alone does not make the exit code fail.
  const nlohmann::json summary{{"levels", nlohmann::json::array({first, last})},
                               {"seed", a.seed},
                               {"bot", a.bot},
                               {"won", won},
                               {"lostAttempts", failedAttempts},
                               {"skipped", skipped},
                               {"completed", !broken}};
  if (a.json) {
    std::cout << nlohmann::json{{"runs", runs}, {"summary", summary}}.dump() << "\n";
  } else {
    // The total covers the whole range asked for, so 1-5 says "of 5" even when the run stopped at
    // level 2.
    std::printf("won %d of %d levels (%d lost attempts, %d skipped)%s\n", won, last - first + 1,
                failedAttempts, skipped, broken ? "; stopped early" : "");
  }
  // Thrown after the summary is out, so a broken run still shows its figures. It also ends the
  // command before the save check below.
  if (broken) throw CLI::RuntimeError(1);
  (void)lost;
  // A run whose progress was not kept must not look like a success.
  vx::PrefStore& prefs = session->app().prefs();
  // The last chance to notice lost progress; the figures are already printed, so a failure here
  // shows in the message and in exit code 1.
  if (!prefs.SaveAndCheckAll()) Fail("progress could not be saved in " + prefs.folder()->string(), 1);
}

}  // namespace

void RegisterPlay(CLI::App& app) {
  auto args = std::make_shared<PlayArgs>();
  CLI::App* cmd =
      app.add_subcommand("play", "a bot plays levels through the real input path and reports each");
  cmd->add_option("--levels", args->levels, "levels to play, A-B (default 1-5)");
  cmd->add_option("--seed", args->seed, "random seed of the run (default 1)")->check(cli::Unsigned());
  cmd->add_option("--seeds", args->seeds, "one run per seed, S1-S2, each on its own core; printed in seed order "
                                          "(with --json: one object a line)");
  cmd->add_option("--jobs", args->jobs, "with --seeds: runs at once (default: every core)");
  cmd->add_option("--bot", args->bot, "bot: steer (default) or straight");
  cmd->add_option("--data-dir", args->dataDir, "profile folder; default: a fresh profile in memory")
      ->check(cli::NotEmpty());
  // Run refuses a value below 1; with --seeds that happens in each copy.
  cmd->add_option("--attempts", args->attempts, "attempts per level before moving on (default 3)");
  cmd->add_option("--max-seconds", args->maxSeconds, "game seconds a level may take (default 600)")
      ->check(cli::Seconds(false));
  cmd->add_option("--max-real-seconds", args->maxRealSeconds,
                  "wall-clock seconds a level may take, whatever the game's clock does (default 600)")
      ->check(cli::Seconds(false));
  cmd->add_flag("--json", args->json, "one JSON object on stdout instead of a table");
  cmd->add_flag("--refuse-offers", args->refuseOffers, "the bot never takes the tripled-gems offer");
  // The empty text is refused because Run takes an empty folder to mean that nothing is recorded.
  cmd->add_option("--record", args->recordDir,
                  "writes each attempt's replay into this folder (levelL-seedS-attemptA.replay.gz); without ads")
      ->check(cli::NotEmpty());
  cli::AddLanguageOption(*cmd, args->language);
  AddServiceOptions(cmd, args->services);
  cmd->add_flag("--verbose", args->verbose, "each death, where it happened and what stood near, and the game's info lines, on stderr");
  // Runs during the parse, after the options are filled in; the shared pointer it holds keeps the
  // arguments alive until then.
  cmd->callback([args] { Run(*args); });
}

}  // namespace vexa::sim
