#pragma once
// Local stand-in for the social SDK: initialisation, app activation and app events. Events are
// logged, kept in memory and appended to social.jsonl in the data folder when there is one.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vx {

struct SocialAppEvent {
  std::string name;
  std::optional<float> valueToSum;
  std::map<std::string, std::string> parameters;
};

class SocialSdk {
 public:
  explicit SocialSdk(std::optional<std::filesystem::path> dataFolder = std::nullopt)
      : folder_(std::move(dataFolder)) {}

  bool IsInitialized() const { return initialized_; }
  // Initialises and then runs the completion action, where the SDK calls it (here: at once).
  void Init(const std::function<void()>& onInitComplete);
  void ActivateApp();
  void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                   std::map<std::string, std::string> parameters);

  int activations() const { return activations_; }
  const std::vector<SocialAppEvent>& events() const { return events_; }

 private:
  std::optional<std::filesystem::path> folder_;
  bool initialized_ = false;
  int activations_ = 0;
  std::vector<SocialAppEvent> events_;
};

}  // namespace vx
