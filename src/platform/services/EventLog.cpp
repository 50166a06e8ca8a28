/*
 * Appends events to a file as single JSON lines. Append stamps the event, moves a full file aside,
 * then opens, writes and closes the file for that one line, so no handle is held between events.
 */
#include "platform/services/EventLog.h"

#include <cstdio>
#include <fstream>

#include "platform/core/Log.h"

namespace vx {

namespace fs = std::filesystem;

EventLog::EventLog(std::optional<fs::path> folder, std::string fileName, std::shared_ptr<const Clock> clock,
                   std::uintmax_t rotateBytes)
    : folder_(std::move(folder)),
      fileName_(std::move(fileName)),
      clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()),
      rotateBytes_(rotateBytes) {}

std::optional<fs::path> EventLog::path() const {
  if (!folder_) return std::nullopt;
  return *folder_ / fileName_;
}

std::string EventLog::Stamp(DateTime t) {
  std::string s = FormatDateTime(t);
  // Index 10 is the space between date and time.
  s[10] = 'T';
  char ms[8];
  // The added 1000 keeps the part positive before 1970: -1 gives 999, while 5 still gives 5.
  std::snprintf(ms, sizeof ms, ".%03d", static_cast<int>(t.time_since_epoch().count() % 1000 + 1000) % 1000);
  return s + ms + "Z";
}

bool EventLog::Append(nlohmann::json event) {
  if (!folder_) return true;
  event["time"] = Stamp(clock_->UtcNow());
  // Invalid UTF-8 is replaced, where the default would throw.
  const std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
  const fs::path file = *folder_ / fileName_;
  std::error_code ec;
  fs::create_directories(*folder_, ec);
  const std::uintmax_t size = fs::file_size(file, ec);
  // A missing file sets the error and skips rotation. An empty file is not rotated either, so a
  // line longer than the limit is still written.
  if (!ec && size > 0 && size + line.size() > rotateBytes_) {
    fs::rename(file, fs::path(file.string() + ".1"), ec);
  }
  std::ofstream out(file, std::ios::app | std::ios::binary);
  out << line;
  // Pushes the data out now, so a write error shows in the check below.
  out.flush();
  if (!out) {
    // Once per log: a full disk would otherwise repeat it for every event.
    if (!warned_) LogWarning("Events: could not append to " + file.string());
    warned_ = true;
    return false;
  }
  return true;
}

}  // namespace vx
