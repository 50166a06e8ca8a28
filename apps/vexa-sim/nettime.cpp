// vexa-sim nettime: asks a time server for the time, as Helpers::GetNetworkTime does.
#include <iostream>
#include <memory>

#include "Commands.h"
#include "platform/net/Sntp.h"
#include "services/Helpers.h"

namespace vexa::sim {

namespace {
// The default host and port come from NetworkTimeSettings; only the timeout has its default here.
// capture_default_str puts these values into the help text, so it follows a changed default.
struct NettimeArgs {
  NetworkTimeSettings settings;
  int timeoutMs = 3000;
};
}  // namespace

void RegisterNettime(CLI::App& app) {
  auto args = std::make_shared<NettimeArgs>();
  CLI::App* cmd = app.add_subcommand(
      "nettime", "Ask a time server (SNTP) for the time; exit 1 with the reason when it fails");
  cmd->add_option("--server", args->settings.host, "Time server's host name or address")
      ->check(cli::NotEmpty())
      ->capture_default_str();
  cmd->add_option("--port", args->settings.port, "UDP port")
      ->check(CLI::Range(1, 65535))
      ->capture_default_str();
  cmd->add_option("--timeout", args->timeoutMs, "Milliseconds to wait for the reply")
      ->check(CLI::Range(1, 60000))
      ->capture_default_str();
  cmd->callback([args] {
    const NetworkTimeSettings& s = args->settings;
    std::string error;
    const auto t = vx::net::QuerySntp({s.host, s.port, std::chrono::milliseconds(args->timeoutMs)}, &error);
    if (!t) {
      std::cerr << "nettime: " << s.host << ":" << s.port << ": " << error << "\n";
      throw CLI::RuntimeError(1);
    }
    // floor, unlike a plain cast, rounds down for times before 1970 too, so the remainder is never
    // negative.
    const auto ms = (*t - std::chrono::floor<std::chrono::seconds>(*t)).count();
    // Adding 1000 and dropping the first digit pads to three places: 7 becomes 1007, then "007".
    std::cout << vx::FormatDateTime(*t) << "." << std::to_string(1000 + ms).substr(1) << " UTC\n";
  });
}

}  // namespace vexa::sim
