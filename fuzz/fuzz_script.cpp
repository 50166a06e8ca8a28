// Lines of the automation protocol, whatever bytes they hold: each gets exactly one reply, a JSON
// object with "ok", and the session goes on.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "assets/GameApp.h"
#include "platform/core/Log.h"

namespace {

// Commands that play the game for a while: the fuzzer is after bytes and arguments, not long runs.
bool RunsFrames(const std::string& line) {
  const auto j = nlohmann::json::parse(line, nullptr, false);
  if (!j.is_object() || !j.contains("cmd") || !j["cmd"].is_string()) return false;
  const auto& c = j["cmd"].get_ref<const std::string&>();
  return c == "step" || c == "run_until" || c == "play_level";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vexa::sim::ScriptSession* session = [] {
    vx::SetLogSink([](std::string_view) {});
    return new vexa::sim::ScriptSession(vexa::GameOptions{});
  }();
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (int n = 0; n < 8 && !rest.empty(); ++n) {
    const std::size_t end = rest.find('\n');
    const std::string line(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (RunsFrames(line)) continue;
    const std::string reply = session->Answer(line);
    if (reply.find('\n') != std::string::npos) std::abort();
    const auto j = nlohmann::json::parse(reply, nullptr, false);
    if (!j.is_object() || !j.contains("ok") || !j["ok"].is_boolean()) std::abort();
  }
  return 0;
}
