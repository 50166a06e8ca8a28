// vexa-sim: headless tools that play, inspect and balance the game.
#include "Commands.h"

int main(int argc, char** argv) {
  CLI::App app{"vexa-sim: headless tools that play, inspect and balance Vexa"};
  app.require_subcommand(1);
  vexa::sim::RegisterTuning(app);
  vexa::sim::RegisterPrefs(app);
  vexa::sim::RegisterScript(app);
  vexa::sim::RegisterLayout(app);
  vexa::sim::RegisterPlay(app);
  CLI11_PARSE(app, argc, argv);
  return app.get_subcommands().empty() ? 2 : 0;
}
