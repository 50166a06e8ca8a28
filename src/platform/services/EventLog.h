#pragma once
// An append-only log of events, one JSON object a line, each stamped with its UTC time under
// "time". When the file would grow past `rotateBytes` it becomes <name>.1 (replacing an older
// one) and a new file starts, so a log never takes more than about twice that.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Clock.h"

namespace vx {

class EventLog {
 public:
  static constexpr std::uintmax_t kDefaultRotateBytes = 1024 * 1024;

  // No folder: nothing is written. No clock: the system clock.
  EventLog(std::optional<std::filesystem::path> folder, std::string fileName,
           std::shared_ptr<const Clock> clock = nullptr, std::uintmax_t rotateBytes = kDefaultRotateBytes);

  // Appends the event with its time; false (and one warning) when it could not be written.
  bool Append(nlohmann::json event);

  std::optional<std::filesystem::path> path() const;
  // "2026-01-02T03:04:05.678Z"
  static std::string Stamp(DateTime t);

 private:
  std::optional<std::filesystem::path> folder_;
  std::string fileName_;
  std::shared_ptr<const Clock> clock_;
  std::uintmax_t rotateBytes_;
  bool warned_ = false;
};

}  // namespace vx
