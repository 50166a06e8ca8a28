/*
 * Keeps notification channels and reminders in memory and mirrors both lists to one JSON file. The
 * constructor loads that file through ReadFile and FromJson, and from then on a change to either
 * list ends in Persist, which rewrites the whole file. FromJson checks strictly what the ToJson
 * functions write, and reports a wrong shape by throwing. A channel has to be known, registered or
 * loaded, before Send accepts a reminder for it. DeliverDue takes the time from its caller, so
 * nothing is shown unless it is called.
 */
#include "platform/services/Notifications.h"

#include <algorithm>
#include <stdexcept>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/storage/BoundedJson.h"
#include "platform/storage/DataFile.h"

namespace vx {
namespace {

using json = nlohmann::json;
// Persist writes this number and FromJson accepts no other, so raising it makes the constructor
// set aside files written before.
constexpr int kFormat = 1;

json ToJson(const NotificationChannel& c) {
  return json{{"id", c.id}, {"name", c.name}, {"importance", c.importance}, {"description", c.description}};
}

// The fire time is stored as text that ParseDateTime must read back, and the nested notification
// is flattened, so these keys have to match those in FromJson.
json ToJson(const PendingNotification& p) {
  return json{{"id", p.id},
              {"channel", p.channel},
              {"title", p.notification.title},
              {"text", p.notification.text},
              {"fireTimeUtc", FormatDateTime(p.notification.fireTime)}};
}

// Throws on a wrong shape; the caller turns it into a reason.
struct Shape : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Refuses 1.5, "3" and 3000000000 alike, since JsonToInt gives nullopt for each.
int WholeNumber(const json& v, const char* what) {
  if (const auto n = JsonToInt(v)) return *n;
  throw Shape(std::string(what) + " is not a whole number in the int range");
}

std::string TextOf(const json& v, const char* what) {
  if (!v.is_string()) throw Shape(std::string(what) + " is not text");
  return v.get<std::string>();
}

// The reference points into `o`, so it is good only while the parsed document lives.
const json& Member(const json& o, const char* key) {
  if (!o.is_object() || !o.contains(key)) throw Shape(std::string("no \"") + key + "\"");
  return o.at(key);
}

const json& List(const json& o, const char* key) {
  const json& v = Member(o, key);
  if (!v.is_array()) throw Shape(std::string("\"") + key + "\" is not a list");
  return v;
}

Notifications::FileContent FromJson(const json& doc) {
  // `contains` has to come first, because indexing a const object with an absent key is undefined.
  // An empty optional compares unequal to kFormat, so a format of "1" or 1.5 is refused like a 2.
  if (!doc.is_object() || !doc.contains("format") || JsonToInt(doc["format"]) != kFormat)
    throw Shape("not a format-1 notifications file");
  // All or nothing: one bad entry throws and this partly filled value is discarded. Keys that are
  // not asked for are ignored.
  Notifications::FileContent out;
  for (const json& c : List(doc, "channels")) {
    out.channels.push_back({TextOf(Member(c, "id"), "a channel id"), TextOf(Member(c, "name"), "a channel name"),
                            WholeNumber(Member(c, "importance"), "an importance"),
                            TextOf(Member(c, "description"), "a channel description")});
  }
  for (const json& p : List(doc, "pending")) {
    const auto when = ParseDateTime(TextOf(Member(p, "fireTimeUtc"), "a fire time"));
    if (!when) throw Shape("a fire time is not yyyy-MM-dd HH:mm:ss");
    out.pending.push_back({WholeNumber(Member(p, "id"), "an id"),
                           TextOf(Member(p, "channel"), "a channel"),
                           {TextOf(Member(p, "title"), "a title"), TextOf(Member(p, "text"), "a text"), *when}});
  }
  return out;
}

}  // namespace

// Members are initialised in the order they are declared, so settings_ is ready when fs_ reads it;
// the parameter has been moved from by then.
Notifications::Notifications(Settings settings)
    : settings_(std::move(settings)),
      fs_(settings_.fileSystem ? settings_.fileSystem : PrefFileSystem::Posix()) {
  // The default only logs, and returns true so that DeliverDue counts the reminder as shown. The
  // owner may assign another function.
  presenter = [](const PendingNotification& p) {
    Log("Notification " + std::to_string(p.id) + ": " + p.notification.title + ": " + p.notification.text);
    return true;
  };
  // ReadFile gives nullopt for a missing file as well as a damaged one, so the status is asked for
  // first; otherwise a first run would be logged as damage.
  const auto file = filePath();
  // A missing file (or a link to one not made yet) is no list yet; anything else is read or set aside.
  if (!file || ReadDataFile(*fs_, *file, kSettingsMaxBytes).status == DataFileRead::Status::Missing) return;
  std::string error;
  if (auto content = ReadFile(*file, &error, fs_.get())) {
    channels_ = std::move(content->channels);
    pending_ = std::move(content->pending);
  } else {
    // Kept for a look by hand rather than written over at the next change.
    std::error_code ec;
    if (const auto aside = SetAsideDataFile(*fs_, *file, SystemClock().UtcNow(), &ec))
      LogWarning("Notifications: " + error + "; set aside as " + aside->filename().string() +
                 "; starting with none pending");
    else
      LogWarning("Notifications: " + error + "; could not set it aside (" + ec.message() +
                 "); starting with none pending");
  }
}

std::optional<std::filesystem::path> Notifications::filePath() const {
  if (!settings_.dataFolder) return std::nullopt;
  return *settings_.dataFolder / kFileName;
}

std::optional<Notifications::FileContent> Notifications::ReadFile(const std::filesystem::path& file,
                                                                  std::string* error, PrefFileSystem* fs) {
  // Owns the default file system until the function returns; `fs` only borrows it.
  std::shared_ptr<PrefFileSystem> posix;
  if (!fs) {
    posix = PrefFileSystem::Posix();
    fs = posix.get();
  }
  std::string problem;
  const auto doc = ReadDataJson(*fs, file, kSettingsMaxBytes, &problem);
  // ReadDataJson leaves `problem` empty only for a missing file, which is how the two messages are
  // told apart.
  if (!doc) {
    if (error) *error = file.string() + (problem.empty() ? ": no such file" : " is damaged (" + problem + ")");
    return std::nullopt;
  }
  try {
    return FromJson(*doc);
  } catch (const std::exception& e) {
    // Catching std::exception covers Shape and the JSON library's own exceptions.
    if (error) *error = file.string() + " is damaged (" + e.what() + ")";
    return std::nullopt;
  }
}

// The lists in memory are not rolled back when the write fails; false tells the caller that the
// change is not on disk.
bool Notifications::Persist() {
  const auto file = filePath();
  // Without a folder, memory is the only store, so there is nothing that could fail.
  if (!file) return true;
  json doc{{"format", kFormat}, {"channels", json::array()}, {"pending", json::array()}};
  for (const auto& c : channels_) doc["channels"].push_back(ToJson(c));
  for (const auto& p : pending_) doc["pending"].push_back(ToJson(p));
  // With `replace`, bytes that are not valid UTF-8 become U+FFFD; the default handler would throw
  // out of the save.
  const std::string text = doc.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
  if (const auto failed = WriteDataFile(*fs_, *file, text)) {
    LogWarning(std::string("Notifications: saving failed at ") + failed->step + " (" +
               failed->error.message() + ")");
    return false;
  }
  return true;
}

bool Notifications::RegisterChannel(const NotificationChannel& channel) {
  if (settings_.failRegister) {
    LogWarning("Notifications: the service refused to register channel " + channel.id);
    return false;
  }
  auto it =
      std::find_if(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == channel.id; });
  // An identical channel costs no write, so the same channels can be registered at every start.
  if (it != channels_.end() && it->name == channel.name && it->importance == channel.importance &&
      it->description == channel.description)
    return true;
  if (it != channels_.end())
    *it = channel;
  else
    channels_.push_back(channel);
  return Persist();
}

// Channels and the delivered list stay as they are, so Send works again straight away.
bool Notifications::CancelAll() {
  if (settings_.failCancel) {
    LogWarning("Notifications: the service refused to cancel the pending notifications");
    return false;
  }
  if (pending_.empty()) return true;
  pending_.clear();
  return Persist();
}

// A fire time already past is accepted and goes out at the next DeliverDue.
bool Notifications::Send(const Notification& notification, const std::string& channel, int id) {
  if (settings_.failSend) {
    LogWarning("Notifications: the service refused notification " + std::to_string(id));
    return false;
  }
  if (std::none_of(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == channel; })) {
    LogWarning("Notifications: no channel " + channel + "; notification " + std::to_string(id) + " dropped");
    return false;
  }
  // Finds the first entry whose id is not below `id`. With ids 2, 5, 9 pending, 5 replaces the
  // middle entry, 7 is inserted before the 9 and 12 goes at the end, which keeps the order the
  // search relies on.
  auto it =
      std::lower_bound(pending_.begin(), pending_.end(), id, [](const auto& p, int v) { return p.id < v; });
  PendingNotification entry{id, channel, notification};
  if (it != pending_.end() && it->id == id)
    *it = std::move(entry);
  else
    pending_.insert(it, std::move(entry));
  return Persist();
}

// Works on copies in `due`, taken off the list and saved before the first one is shown. A
// presenter may therefore call Send or CancelAll without disturbing the loop.
void Notifications::DeliverDue(DateTime utcNow) {
  std::vector<PendingNotification> due;
  for (const auto& p : pending_)
    if (p.notification.fireTime <= utcNow) due.push_back(p);
  if (due.empty()) return;
  std::erase_if(pending_, [&](const auto& p) { return p.notification.fireTime <= utcNow; });
  // Reminders with equal times keep their order in the list: id 3 at 10:00, 4 at 09:00 and 7 at
  // 10:00 go out as 4, 3, 7.
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
    return a.notification.fireTime < b.notification.fireTime;
  });
  Persist();
  for (auto& p : due) {
    if (presenter && !presenter(p))
      Log("Notification " + std::to_string(p.id) + " could not be shown; skipped");
    // Recorded whether or not it was shown, also when no presenter is set. The move comes last
    // because the log line still needs `p`.
    delivered_.push_back(std::move(p));
  }
}

}  // namespace vx
