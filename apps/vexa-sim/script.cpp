// vexa-sim script: drives a headless game with one JSON command per line and answers each with
// one JSON line. The protocol is described in docs/automation.md.
#include <fstream>
#include <iostream>
#include <memory>

#include "Commands.h"
#include "automation/ScriptRunner.h"
#include "automation/bot/Pilot.h"
#include "automation/bot/Session.h"
#include "automation/replay/ProtocolRecording.h"
#include "automation/replay/ReplayGzip.h"

namespace vexa::sim {

struct ScriptSession::Impl {
  explicit Impl(const GameOptions& o) : session(o), runner(session) {
    runner.levelPlayer = bot::LevelPlayer(session);
    runner.recording = replay::ProtocolRecording(
        session, [](const std::string& file, const replay::Replay& r) { return replay::Write(file, r); });
  }
  bot::Session session;
  ScriptRunner runner;
};

ScriptSession::ScriptSession(const GameOptions& options) : impl_(std::make_unique<Impl>(options)) {}
// Defined here, where Impl is a complete type, because destroying the unique_ptr needs that.
ScriptSession::~ScriptSession() = default;

bool ScriptSession::quit() const { return impl_->runner.quit(); }
bool ScriptSession::SavedEverything() { return impl_->runner.SavedEverything(); }
std::string ScriptSession::Answer(const std::string& line) { return impl_->runner.AnswerLine(line); }

namespace {

// One line, keeping at most `most` bytes of it: the rest of a longer one is read and dropped, so
// that a line with no end in sight cannot fill memory. False at the end of the input.
bool ReadLine(std::istream& in, std::string& line, std::size_t most) {
  line.clear();
  bool any = false;
  for (char c; in.get(c);) {
    any = true;
    if (c == '\n') return true;
    if (line.size() < most) line += c;
  }
  return any;
}

struct ScriptArgs {
  std::uint64_t seed = 1;
  std::string dataDir;
  std::string file;
  std::string screen = "1080x1920";
  std::optional<std::string> language;
  ServiceArgs services;
};

void Run(const ScriptArgs& a) {
  std::ifstream file;
  std::istream* in = &std::cin;
  if (!a.file.empty() && a.file != "-") {
    file.open(a.file);
    if (!file) {
      std::cerr << "script: cannot read " << a.file << "\n";
      throw CLI::RuntimeError(2);
    }
    in = &file;
  }
  GameOptions options;
  options.seed = a.seed;
  options.language = a.language;
  const auto screen = cli::ParseScreenSize(a.screen);
  if (!screen) cli::Fail("script", "--screen wants WxH in pixels, e.g. 360x800 (got '" + a.screen + "')");
  options.screen = {static_cast<float>(screen->first), static_cast<float>(screen->second)};
  if (!a.dataDir.empty()) options.dataDir = a.dataDir;
  ApplyServiceArgs(a.services, "script", options);
  ScriptSession session(options);
  std::string line;
  // One byte over the limit is enough for the runner to refuse it as too long.
  while (!session.quit() && ReadLine(*in, line, ScriptRunner::kMaxLineBytes + 1)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::cout << session.Answer(line) << "\n" << std::flush;
  }
  if (!session.SavedEverything()) {
    std::cerr << "script: progress could not be saved\n";
    throw CLI::RuntimeError(1);
  }
}

}  // namespace

void RegisterScript(CLI::App& app) {
  auto args = std::make_shared<ScriptArgs>();
  CLI::App* cmd = app.add_subcommand("script", "one JSON command per line in, one JSON reply per line out");
  cmd->add_option("--seed", args->seed, "random seed of the game (default 1)")->check(cli::Unsigned());
  cmd->add_option("--data-dir", args->dataDir, "profile folder; default: a fresh profile in memory")
      ->check(cli::NotEmpty());
  cmd->add_option("--screen", args->screen, "screen size in pixels, WxH, that the game is laid out at")
      ->capture_default_str();
  cli::AddLanguageOption(*cmd, args->language);
  AddServiceOptions(cmd, args->services);
  cmd->add_option("file", args->file, "commands file; default (or -): standard input");
  cmd->callback([args] { Run(*args); });
}

}  // namespace vexa::sim
