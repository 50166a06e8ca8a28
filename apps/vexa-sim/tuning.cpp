// vexa-sim tuning: every level-dependent number of a range of levels, from the real game code.
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "automation/TuningReport.h"
#include "progression/TuningTable.h"

namespace vexa::sim {

namespace {
// One callback serves two listings: the computed numbers for a range of levels, or with --keys the
// tuning table itself. For the first, the options become a TuningRequest, ComputeTuning turns it
// into rows, and these are printed as JSON lines or as a table.
struct TuningArgs {
  std::string levels = "1-100";
  int relative = 0;
  std::string remoteConfig;
  bool json = false;
  bool keys = false;
};
}  // namespace

void RegisterTuning(CLI::App& app) {
  // Shared because the options bind to these fields by reference and are filled at parse time,
  // when this function is over.
  auto args = std::make_shared<TuningArgs>();
  CLI::App* cmd = app.add_subcommand(
      "tuning", "Print the difficulty numbers of each level as the game computes them on a scratch profile");
  cmd->add_option("--levels", args->levels, "Level range A-B (or one level A)")->capture_default_str();
  cmd->add_option("--relative", args->relative, "Relative-level counter: consecutive losses, 0 to 2")
      ->check(CLI::Range(0, 2))
      ->capture_default_str();
  cmd->add_option("--remote-config", args->remoteConfig, "JSON object of remote tuning key -> text to apply first")
      ->check(CLI::ExistingFile);
  cmd->add_flag("--json", args->json, "One JSON object per level and line");
  cmd->add_flag("--keys", args->keys,
                "The remote tuning keys instead: key, stored key, kind, default, range, meaning; one JSON object a line");
  cmd->callback([args] {
    // --keys wins over the other options: it returns before --levels is parsed, so a malformed
    // range goes unreported here.
    if (args->keys) {
      // For tools that search the tuning (scripts/balance-fit): the ranges the game accepts.
      for (const auto& v : kTuningTable) {
        // nlohmann::json takes a list of string-first pairs as an object and sorts its keys, so
        // "default" is printed first; dump() without an indent keeps each entry on one line.
        std::cout << nlohmann::json{{"key", v.remoteKey},       {"stored", v.prefKey},
                                    {"kind", v.isFloat ? "float" : "int"},
                                    {"default", v.defaultValue}, {"lowest", v.lowest},
                                    {"highest", v.highest},      {"meaning", v.meaning}}
                         .dump()
                  << "\n";
      }
      return;
    }
    std::string why;
    const auto range = cli::ParseLevels(args->levels, &why);
    if (!range) cli::Fail("tuning", "--levels: " + why);
    tools::TuningRequest req;
    // The default "1-100" gives firstLevel 1 and lastLevel 100.
    req.firstLevel = range->first;
    req.lastLevel = range->second;
    req.relativeLevel = args->relative;
    if (!args->remoteConfig.empty()) req.remoteConfig = args->remoteConfig;
    std::string error;
    const auto rows = tools::ComputeTuning(req, &error);
    if (!rows) {
      // Only a bad configuration file fails the computation: an argument's fault.
      cli::Fail("tuning", error);
    }
    if (args->json) {
      for (const auto& r : *rows) std::cout << tools::ToJson(r).dump() << "\n";
    } else {
      // The table is printed as FormatTable built it, with no newline added.
      std::cout << tools::FormatTable(*rows);
    }
  });
}

}  // namespace vexa::sim
