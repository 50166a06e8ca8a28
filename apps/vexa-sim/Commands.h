#pragma once
// Each subcommand of vexa-sim registers itself on the app; see main.cpp.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "common/Cli.h"

namespace vexa::sim {

void RegisterTuning(CLI::App& app);
void RegisterPrefs(CLI::App& app);
void RegisterScript(CLI::App& app);
void RegisterLayout(CLI::App& app);
void RegisterPlay(CLI::App& app);
void RegisterReminders(CLI::App& app);
void RegisterNettime(CLI::App& app);

// The engine of `script`: one protocol line in, its one reply line out (without the newline),
// whatever bytes the line holds. The fuzz target drives it too.
class ScriptSession {
 public:
  explicit ScriptSession(std::uint64_t seed = 1, const std::string& dataDir = "");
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
