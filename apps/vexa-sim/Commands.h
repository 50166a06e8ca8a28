#pragma once
// Each subcommand of vexa-sim registers itself on the app; see main.cpp.
#include <CLI/CLI.hpp>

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

}  // namespace vexa::sim
