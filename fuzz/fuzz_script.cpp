// Lines of the automation protocol, whatever bytes they hold, nested as deep as they like: each
// gets exactly one reply, a JSON object with "ok", and the session goes on.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "assets/GameApp.h"
#include "platform/core/Log.h"
#include "platform/storage/BoundedJson.h"

namespace {

// Commands that play the game for a while run, but with small limits: the fuzzer is after bytes
// and arguments, not long runs. The line is passed on as it came unless one of them needs capping.
std::string Capped(const std::string& line) {
  auto j = vx::ParseBoundedJson(line, std::size_t{1} << 20, nullptr);
  if (!j || !j->is_object() || !j->contains("cmd") || !(*j)["cmd"].is_string()) return line;
  const std::string c = (*j)["cmd"].get<std::string>();
  if (c != "step" && c != "run_until" && c != "play_level") return line;
  auto cap = [&](const char* key, double most) {
    if (j->contains(key) && (*j)[key].is_number() && (*j)[key].get<double>() > most) (*j)[key] = most;
  };
  cap("frames", 20);
  cap("seconds", 0.3);
  cap("timeout", 0.3);
  if (c != "step" && !j->contains("timeout")) (*j)["timeout"] = 0.3;  // else 600 game seconds
  cap("real_timeout", 0.02);
  if (!j->contains("real_timeout")) (*j)["real_timeout"] = 0.02;
  return j->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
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
    const std::string reply = session->Answer(Capped(line));
    if (reply.find('\n') != std::string::npos) std::abort();
    const auto j = nlohmann::json::parse(reply, nullptr, false);
    if (!j.is_object() || !j.contains("ok") || !j["ok"].is_boolean()) std::abort();
  }
  return 0;
}
