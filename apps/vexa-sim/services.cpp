// --ads and --review for the subcommands that run a game.
#include "Commands.h"
#include "assets/GameApp.h"

namespace vexa::sim {

void AddServiceOptions(CLI::App* cmd, ServiceArgs& args) {
  cmd->add_option("--ads", args.ads,
                  "the local ad network: KEY=VALUE,... over ads.json in the data folder (fill, loadSeconds, "
                  "failLoad, failShow, withholdReward, videoSeconds, seed), or off for no ads");
  cmd->add_option("--review", args.review, "the store review stand-in's answer: granted, unavailable or fails");
}

// Expects options.dataDir to be set already, because ads.json is looked for there. An empty review
// argument leaves options.review as it was.
void ApplyServiceArgs(const ServiceArgs& args, const char* tool, GameOptions& options) {
  bool off = false;
  std::string err;
  options.ads = vx::AdSettings::ForRun(options.dataDir, args.ads, &off, &err);
  // No settings can mean two things, and off tells them apart: ads switched off on purpose leave
  // options.ads empty, anything else is an error explained by err.
  if (!options.ads && !off) cli::Fail(tool, err);
  if (!args.review.empty()) {
    options.review = vx::ParseReviewAnswer(args.review);
    if (!options.review) cli::Fail(tool, "--review takes granted, unavailable or fails");
  }
}

}  // namespace vexa::sim
