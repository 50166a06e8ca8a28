#pragma once
// Local analytics stand-in: records progression events and serves remote configuration.
// Events go, one timestamped JSON object a line, to analytics.jsonl in the log folder (kept in
// memory too, and only there without a folder). The remote configuration is a JSON object of
// key -> text read from a file; its "updated" notification reaches subscribers on the main thread.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/MainThreadQueue.h"
#include "platform/services/EventLog.h"

namespace vx {

enum class ProgressionStatus { Start, Complete, Fail };
const char* ToString(ProgressionStatus s);

struct ProgressionEvent {
  ProgressionStatus status;
  std::string name;
};

class Analytics {
 public:
  struct Settings {
    std::optional<std::filesystem::path> logFolder;     // where analytics.jsonl goes; none: memory only
    std::optional<std::filesystem::path> remoteConfig;  // JSON file of key -> text; none: no configuration
    std::shared_ptr<const Clock> clock;                 // stamps the events; none: the system clock
  };
  Analytics(MainThreadQueue& mainThread, Settings settings);

  // Loads the remote configuration, if there is one, and announces it on the main thread.
  void Initialize();
  bool initialized() const { return initialized_; }

  void SendProgressionEvent(ProgressionStatus status, const std::string& name);
  const std::vector<ProgressionEvent>& progressionEvents() const { return events_; }
  // Any other event (the ad network's, for one): a line {"event": name, ...fields}.
  void LogEvent(const std::string& name, const std::map<std::string, std::string>& fields);
  const std::vector<std::pair<std::string, std::map<std::string, std::string>>>& otherEvents() const { return other_; }
  // Events with this status, in order.
  std::vector<std::string> EventNames(ProgressionStatus status) const;

  // Remote configuration.
  void SubscribeRemoteConfigUpdated(std::function<void()> handler);
  std::string GetRemoteValueAsText(const std::string& key, const std::string& defaultValue) const;
  // Replaces the configuration and posts the "updated" notification to the main thread.
  void SetRemoteConfig(std::map<std::string, std::string> values);
  // Reads a configuration file and, when it is well formed, takes it over as SetRemoteConfig does.
  // A missing or malformed file is logged and changes nothing.
  bool LoadRemoteConfigFile(const std::filesystem::path& file);
  // Parses the JSON text of a configuration: an object whose values are text (numbers and
  // booleans are taken as their text). nullopt, with the reason in `error`, when it is not.
  static std::optional<std::map<std::string, std::string>> ParseRemoteConfig(const std::string& json,
                                                                            std::string* error = nullptr);
  const std::map<std::string, std::string>& remoteConfig() const { return remote_; }

  const Settings& settings() const { return settings_; }

 private:
  void DeliverUpdate();

  MainThreadQueue& mainThread_;
  Settings settings_;
  EventLog log_;
  bool initialized_ = false;
  std::vector<ProgressionEvent> events_;
  std::vector<std::pair<std::string, std::map<std::string, std::string>>> other_;
  std::vector<std::function<void()>> updateHandlers_;
  std::map<std::string, std::string> remote_;
};

}  // namespace vx
