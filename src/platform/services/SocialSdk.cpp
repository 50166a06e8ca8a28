/*
 * Records app events in the log, in memory and in the event log, and notes initialisation and
 * activations.
 */
#include "platform/services/SocialSdk.h"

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
  // The JSON copies the parameters here, before they are moved into the in-memory list below.
  nlohmann::json line{{"event", name}, {"parameters", parameters}};
  if (valueToSum) line["valueToSum"] = *valueToSum;
  Log("Social: " + line.dump());
  events_.push_back({name, valueToSum, std::move(parameters)});
  log_.Append(std::move(line));
}

}  // namespace vx
