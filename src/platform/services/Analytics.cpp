/*
 * Records events both in memory and in a JSON-lines log, and holds a map of remote configuration
 * values. A configuration file is read, parsed in full and only then swapped in, after which a
 * notification is posted to the main-thread queue. Lookups read the map directly, so they see new
 * values before subscribers are told.
 */
#include "platform/services/Analytics.h"


#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/storage/BoundedJson.h"
#include "platform/storage/DataFile.h"

namespace vx {

const char* ToString(ProgressionStatus s) {
  switch (s) {
    case ProgressionStatus::Start: return "start";
    case ProgressionStatus::Complete: return "complete";
    case ProgressionStatus::Fail: return "fail";
  }
  return "?";
}

// `log_` is built from `settings_`, not from the moved-from parameter; this relies on `settings_`
// being declared before `log_` in the class.
Analytics::Analytics(MainThreadQueue& mainThread, Settings settings)
    : mainThread_(mainThread), settings_(std::move(settings)), log_(settings_.logFolder, "analytics.jsonl", settings_.clock) {}

void Analytics::Initialize() {
  if (initialized_) return;
  // Set before loading, so a later call does nothing even if the file was missing or malformed.
  initialized_ = true;
  if (settings_.remoteConfig) LoadRemoteConfigFile(*settings_.remoteConfig);
}

void Analytics::SendProgressionEvent(ProgressionStatus status, const std::string& name) {
  events_.push_back({status, name});
  log_.Append({{"event", "progression"}, {"status", ToString(status)}, {"name", name}});
}

void Analytics::LogEvent(const std::string& name, const std::map<std::string, std::string>& fields) {
  other_.emplace_back(name, fields);
  nlohmann::json line{{"event", name}};
  // The fields share one object with "event", so a field of that name replaces the event's name in
  // the logged line; the copy in memory keeps both.
  for (const auto& [k, v] : fields) line[k] = v;
  log_.Append(std::move(line));
}

std::vector<std::string> Analytics::EventNames(ProgressionStatus status) const {
  std::vector<std::string> names;
  for (const auto& e : events_)
    if (e.status == status) names.push_back(e.name);
  return names;
}

void Analytics::SubscribeRemoteConfigUpdated(std::function<void()> handler) {
  // An empty handler is dropped here, since calling an empty std::function throws.
  if (handler) updateHandlers_.push_back(std::move(handler));
}

std::string Analytics::GetRemoteValueAsText(const std::string& key, const std::string& defaultValue) const {
  auto it = remote_.find(key);
  return it == remote_.end() ? defaultValue : it->second;
}

// Replaces the whole map rather than merging: a key absent from `values` falls back to the
// caller's default from now on.
void Analytics::SetRemoteConfig(std::map<std::string, std::string> values) {
  remote_ = std::move(values);
  DeliverUpdate();
}

void Analytics::DeliverUpdate() {
  // The game relies on hearing this on the main thread.
  mainThread_.Post([this] {
    // Runs over a copy, because a handler that subscribes another would grow the vector during the
    // loop. The list is read on delivery, so handlers added after the post are called too. This
    // object must still exist at that point.
    const auto handlers = updateHandlers_;
    for (const auto& h : handlers) h();
  });
}

std::optional<std::map<std::string, std::string>> Analytics::ParseRemoteConfig(const std::string& text,
                                                                              std::string* error) {
  auto fail = [&](std::string why) -> std::optional<std::map<std::string, std::string>> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::string why;
  const auto parsed = ParseBoundedJson(text, kSettingsMaxBytes, &why);
  if (!parsed) return fail("not valid JSON: " + why);
  const nlohmann::json& j = *parsed;
  if (!j.is_object()) return fail("not a JSON object of key -> text");
  std::map<std::string, std::string> out;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const auto& v = it.value();
    // Strings are taken with get, as dump would add quotes. Numbers and booleans use dump, so 3
    // becomes "3" and true becomes "true"; null, arrays and nested objects refuse the whole
    // configuration.
    if (v.is_string())
      out[it.key()] = v.get<std::string>();
    else if (v.is_number() || v.is_boolean())
      out[it.key()] = v.dump();
    else
      return fail("value of \"" + it.key() + "\" is not text");
  }
  return out;
}

bool Analytics::LoadRemoteConfigFile(const std::filesystem::path& file) {
  const DataFileRead read = ReadDataFile(*PrefFileSystem::Posix(), file, kSettingsMaxBytes);
  // A missing file is an ordinary case and gets a plain log line; other read failures and bad
  // content get a warning.
  if (read.status == DataFileRead::Status::Missing) {
    Log("Analytics: no remote configuration at " + file.string());
    return false;
  }
  if (!read.ok()) {
    LogWarning("Analytics: remote configuration " + file.string() + " ignored: " + read.problem);
    return false;
  }
  std::string why;
  auto values = ParseRemoteConfig(read.text, &why);
  if (!values) {
    LogWarning("Analytics: remote configuration " + file.string() + " ignored: " + why);
    return false;
  }
  SetRemoteConfig(std::move(*values));
  return true;
}

}  // namespace vx
