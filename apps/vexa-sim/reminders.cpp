// vexa-sim reminders: the return reminders pending in a profile folder, as the game left them.
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "platform/services/Notifications.h"
#include "platform/storage/PrefStore.h"

namespace vexa::sim {

namespace {
struct RemindersArgs {
  std::string dataDir;
  bool json = false;
};
}  // namespace

void RegisterReminders(CLI::App& app) {
  // Shared with the callback, which runs during parsing, after this function has returned and its
  // locals are gone.
  auto args = std::make_shared<RemindersArgs>();
  CLI::App* cmd = app.add_subcommand("reminders",
                                     "List the reminders pending in a profile folder, with their fire times");
  cmd->add_option("--data-dir", args->dataDir, "Profile folder (default: the player's data folder)")
      ->check(cli::NotEmpty());
  cmd->add_flag("--json", args->json, "One JSON object: file, channels, pending");
  cmd->callback([args] {
    const std::filesystem::path folder =
        args->dataDir.empty() ? vx::PrefStore::DefaultFolder() : std::filesystem::path(args->dataDir);
    const std::filesystem::path file = folder / vx::Notifications::kFileName;
    // Stays empty when the file does not exist, so a profile without reminders gives an empty
    // listing and a normal exit, not an error.
    vx::Notifications::FileContent content;
    std::error_code ec;
    // With an error code passed in, a path that cannot be examined counts as absent and does not
    // throw.
    if (std::filesystem::exists(file, ec)) {
      std::string error;
      auto read = vx::Notifications::ReadFile(file, &error);
      if (!read) {
        std::cerr << "reminders: " << error << "\n";
        // Thrown so that CLI11 ends the run with exit code 2; the message has already gone to
        // stderr, which leaves stdout empty.
        throw CLI::RuntimeError(2);
      }
      content = std::move(*read);
    }
    if (args->json) {
      // Both lists start as explicit arrays, so with nothing to add they print as [] and not as
      // null.
      nlohmann::json out{{"file", file.string()},
                         {"channels", nlohmann::json::array()},
                         {"pending", nlohmann::json::array()}};
      for (const auto& c : content.channels)
        out["channels"].push_back(
            {{"id", c.id}, {"name", c.name}, {"importance", c.importance}, {"description", c.description}});
      // Fire times are held in UTC. The local form is converted with this machine's time zone, so
      // it can differ between machines for the same file.
      for (const auto& p : content.pending)
        out["pending"].push_back(
            {{"id", p.id},
             {"channel", p.channel},
             {"title", p.notification.title},
             {"text", p.notification.text},
             {"fireTimeUtc", vx::FormatDateTime(p.notification.fireTime)},
             {"fireTimeLocal", vx::FormatDateTime(vx::SystemLocalFromUtc(p.notification.fireTime))}});
      // An indent of 1 spreads the object over several lines, so a reader must parse the whole
      // output, not line by line.
      std::cout << out.dump(1) << "\n";
      return;
    }
    std::cout << "# " << file.string() << "\n";
    if (content.pending.empty()) std::cout << "no reminders pending\n";
    for (const auto& p : content.pending)
      std::cout << p.id << "\t" << vx::FormatDateTime(vx::SystemLocalFromUtc(p.notification.fireTime))
                << " local\t" << vx::FormatDateTime(p.notification.fireTime) << " UTC\t"
                << p.notification.title << ": " << p.notification.text << "\n";
  });
}

}  // namespace vexa::sim
