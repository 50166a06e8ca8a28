// vexa-sim layout: the level as the reset builds it, after one frame, every track and crowd object
// with its behaviour's state.
#include <cstdio>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "automation/bot/Session.h"
#include "game/GameManager.h"
#include "progression/LevelManager.h"

namespace vexa::sim {

namespace {

struct LayoutArgs {
  int level = 1;
  std::optional<std::string> language;
  std::uint64_t seed = 1;
  int relative = 0;
  std::string remoteConfig;
  bool json = false;
};

// Builds the one level, then prints it as a single JSON object or as a table with a line for each
// object.
void Run(const LayoutArgs& a) {
  if (a.level < 1) {
    std::cerr << "layout: --level must be at least 1\n";
    throw CLI::RuntimeError(2);
  }
  // The option has no check of its own, so this is where 3 or -1 is refused.
  if (a.relative < 0 || a.relative > 2) {
    std::cerr << "layout: --relative counts consecutive losses, 0 to 2\n";
    throw CLI::RuntimeError(2);
  }
  GameOptions options;
  options.seed = a.seed;
  options.language = a.language;
  if (!a.remoteConfig.empty()) {
    if (!std::filesystem::exists(a.remoteConfig)) {
      std::cerr << "layout: no file " << a.remoteConfig << "\n";
      throw CLI::RuntimeError(2);
    }
    options.remoteConfig = a.remoteConfig;
  }
  // The first frame starts every manager and brings in the remote values; the level asked for
  // is then built by the reset, on a fresh profile, and one more frame starts its objects.
  bot::Session s(options);
  LevelManager& lm = *s.game().levelManager;
  // The level and the losses have to be set before ResetScene; set after it, they would come too
  // late for the level it builds.
  lm.SetCurrentGameLevel(a.level);
  lm.CurrentRelativeLevel = a.relative;
  s.game().ResetScene();
  s.Frame();
  nlohmann::json layout = s.Layout();
  // The inputs are added to the result, so that a saved JSON shows what it was made from.
  layout["level"] = a.level;
  layout["seed"] = a.seed;
  layout["relative"] = a.relative;
  layout["bonus"] = lm.IsBonusLevel();
  if (a.json) {
    std::cout << layout.dump() << "\n";
    return;
  }
  std::printf("level %d, seed %llu, relative %d%s\n", a.level, static_cast<unsigned long long>(a.seed),
              a.relative, lm.IsBonusLevel() ? ", bonus" : "");
  for (const auto& o : layout["objects"]) {
    const auto& p = o["position"];
    std::string extra;
    // The six keys named here have columns of their own or, like the tag, are left out of the
    // table; what remains is the object's state, printed as key=value. dump() keeps the quotes
    // around texts, so a text and a number cannot be mixed up.
    for (const auto& [k, v] : o.items())
      if (k != "name" && k != "tag" && k != "active" && k != "parent" && k != "position" && k != "kind")
        extra += " " + k + "=" + v.dump();
    // The strings made by get() live until the printf call ends, which is what keeps their c_str()
    // pointers valid. A null parent is printed as "-".
    std::printf("%-14s %-22s %-8s %8.2f %6.2f %8.2f %s%s\n", o["kind"].get<std::string>().c_str(),
                o["name"].get<std::string>().c_str(), o["active"].get<bool>() ? "active" : "off",
                p[0].get<double>(), p[1].get<double>(), p[2].get<double>(),
                o["parent"].is_null() ? "-" : o["parent"].get<std::string>().c_str(), extra.c_str());
  }
}

}  // namespace

void RegisterLayout(CLI::App& app) {
  auto args = std::make_shared<LayoutArgs>();
  CLI::App* cmd =
      app.add_subcommand("layout", "the level as the reset builds it: every object and its state");
  cli::AddLanguageOption(*cmd, args->language);
  cmd->add_option("--level", args->level, "level number (default 1)")->check(CLI::Range(1, cli::kMaxLevel));
  cmd->add_option("--seed", args->seed, "random seed (default 1)")->check(cli::Unsigned());
  // The range is tested in Run, not by a validator here.
  cmd->add_option("--relative", args->relative, "consecutive losses before this attempt, 0 to 2 (default 0)");
  cmd->add_option("--remote-config", args->remoteConfig, "remote configuration file (JSON of key -> text)")
      ->check(CLI::ExistingFile);
  cmd->add_flag("--json", args->json, "one JSON object on stdout");
  // The copied shared pointer keeps the arguments alive until the parse calls this.
  cmd->callback([args] { Run(*args); });
}

}  // namespace vexa::sim
