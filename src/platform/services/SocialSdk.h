#pragma once
// Local stand-in for the social SDK: initialisation, app activation and app events. Events are
// logged, kept in memory and appended, timestamped, to social.jsonl in the log folder when there is one.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/EventLog.h"

namespace vx {

struct SocialAppEvent {
  std::string name;
  std::optional<float> valueToSum;
  std::map<std::string, std::string> parameters;
};

class SocialSdk {
 public:
  explicit SocialSdk(std::optional<std::filesystem::path> logFolder = std::nullopt,
                     std::shared_ptr<const Clock> clock = nullptr)
      : log_(std::move(logFolder), "social.jsonl", std::move(clock)) {}

  bool IsInitialized() const { return initialized_; }
  // Initialises and then runs the completion action, where the SDK calls it (here: at once).
  void Init(const std::function<void()>& onInitComplete);
  void ActivateApp();
  void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                   std::map<std::string, std::string> parameters);

  int activations() const { return activations_; }
  const std::vector<SocialAppEvent>& events() const { return events_; }

 private:
  EventLog log_;
  bool initialized_ = false;
  int activations_ = 0;
  std::vector<SocialAppEvent> events_;
};

}  // namespace vx
