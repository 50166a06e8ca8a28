#pragma once
// Each subcommand of vexa-sim registers itself on the app; see main.cpp.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

namespace vexa {
struct GameOptions;
}

#include "common/Cli.h"

namespace vexa::sim {

void RegisterTuning(CLI::App& app);
void RegisterPrefs(CLI::App& app);
void RegisterScript(CLI::App& app);
void RegisterLayout(CLI::App& app);
void RegisterPlay(CLI::App& app);
void RegisterReminders(CLI::App& app);
void RegisterNettime(CLI::App& app);
void RegisterBalance(CLI::App& app);
void RegisterReplay(CLI::App& app);

// --ads and --review, shared by the subcommands that run a game.
struct ServiceArgs {
  std::string ads;
  std::string review;
};
void AddServiceOptions(CLI::App* cmd, ServiceArgs& args);
// Sets the options' ad network (ads.json in the data folder, then --ads) and review answer;
// fails as a bad argument (cli::Fail) when they are not acceptable.
void ApplyServiceArgs(const ServiceArgs& args, const char* tool, GameOptions& options);

// The engine of `script`: one protocol line in, its one reply line out (without the newline),
// whatever bytes the line holds. The fuzz target drives it too.
class ScriptSession {
 public:
  explicit ScriptSession(const GameOptions& options);
  ~ScriptSession();
  std::string Answer(const std::string& line);
  bool quit() const;
  // Saves what is pending; false when this or any earlier save failed.
  bool SavedEverything();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vexa::sim
