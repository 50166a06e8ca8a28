#include "platform/services/SocialSdk.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace vx {

void SocialSdk::Init(const std::function<void()>& onInitComplete) {
  initialized_ = true;
  if (onInitComplete) onInitComplete();
}

void SocialSdk::ActivateApp() { ++activations_; }

void SocialSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                            std::map<std::string, std::string> parameters) {
  nlohmann::json line{{"event", name}, {"parameters", parameters}};
  if (valueToSum) line["valueToSum"] = *valueToSum;
  Log("Social: " + line.dump());
  events_.push_back({name, valueToSum, std::move(parameters)});
  if (!folder_) return;
  std::error_code ec;
  std::filesystem::create_directories(*folder_, ec);
  std::ofstream out(*folder_ / "social.jsonl", std::ios::app);
  out << line.dump() << '\n';
  if (!out) LogWarning("Social: could not append to social.jsonl");
}

}  // namespace vx
