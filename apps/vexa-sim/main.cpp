// vexa-sim: headless tools that play, inspect and balance the game.
// Each subcommand reports failure by throwing CLI::RuntimeError(code) from its callback, after
// printing its message to stderr; main returns that code (0 when the subcommand succeeded).
#include "Commands.h"
#include "common/Cli.h"

int main(int argc, char** argv) {
  CLI::App app{"vexa-sim: headless tools that play, inspect and balance Vexa", "vexa-sim"};
  vexa::cli::AddCommonFlags(app);  // before the subcommands, which inherit its fallthrough
  app.require_subcommand(1);
  vexa::sim::RegisterTuning(app);
  vexa::sim::RegisterPrefs(app);
  vexa::sim::RegisterScript(app);
  vexa::sim::RegisterLayout(app);
  vexa::sim::RegisterPlay(app);
  vexa::sim::RegisterBalance(app);
  vexa::sim::RegisterReplay(app);
  vexa::sim::RegisterReminders(app);
  vexa::sim::RegisterNettime(app);
  return vexa::cli::RunCli(app, argc, argv);
}
