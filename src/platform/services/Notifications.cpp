/*
 * Keeps notification channels and pending reminders in memory, with a JSON file as their copy
 * across runs. The constructor loads the file; each change is made in memory first and then
 * Persist rewrites the whole document. A channel has to be registered before Send accepts a
 * reminder for it. Nothing fires by itself: DeliverDue must be called with the current time, and
 * it hands due reminders to the presenter and then to the delivered list.
 */
#include "platform/services/Notifications.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"

namespace vx {
namespace {

using json = nlohmann::json;
constexpr int kFormat = 1;

json ToJson(const NotificationChannel& c) {
  return json{{"id", c.id}, {"name", c.name}, {"importance", c.importance}, {"description", c.description}};
}

json ToJson(const PendingNotification& p) {
  return json{{"id", p.id},
              {"channel", p.channel},
              {"title", p.notification.title},
              {"text", p.notification.text},
              {"fireTimeUtc", FormatDateTime(p.notification.fireTime)}};
}

// Throws json errors on a wrong shape; the caller turns them into a reason.
Notifications::FileContent FromJson(const json& doc) {
  // A missing format reads as 0 and is refused like a wrong one.
  if (!doc.is_object() || doc.value("format", 0) != kFormat)
    throw std::runtime_error("not a format-1 notifications file");
  Notifications::FileContent out;
  for (const json& c : doc.at("channels")) {
    out.channels.push_back({c.at("id").get<std::string>(), c.at("name").get<std::string>(),
                            c.at("importance").get<int>(), c.at("description").get<std::string>()});
  }
  // The file's order is kept. Send searches this list by halving, so it has to be in ascending id
  // order, which is how Persist writes it.
  for (const json& p : doc.at("pending")) {
    const auto when = ParseDateTime(p.at("fireTimeUtc").get<std::string>());
    if (!when) throw std::runtime_error("a fire time is not yyyy-MM-dd HH:mm:ss");
    out.pending.push_back({p.at("id").get<int>(),
                           p.at("channel").get<std::string>(),
                           {p.at("title").get<std::string>(), p.at("text").get<std::string>(), *when}});
  }
  return out;
}

}  // namespace

Notifications::Notifications(Settings settings)
    : settings_(std::move(settings)),
      fs_(settings_.fileSystem ? settings_.fileSystem : PrefFileSystem::Posix()) {
  // The default presenter just logs and reports success. It is set before the early return below,
  // so it is there without a file too.
  presenter = [](const PendingNotification& p) {
    Log("Notification " + std::to_string(p.id) + ": " + p.notification.title + ": " + p.notification.text);
    return true;
  };
  const auto file = filePath();
  if (!file || !fs_->Exists(*file)) return;
  std::string error;
  // An unreadable file is not fatal and is left as it is here; the next save replaces it.
  if (auto content = ReadFile(*file, &error, fs_.get())) {
    channels_ = std::move(content->channels);
    pending_ = std::move(content->pending);
  } else {
    LogWarning("Notifications: " + error + "; starting with none pending");
  }
}

std::optional<std::filesystem::path> Notifications::filePath() const {
  if (!settings_.dataFolder) return std::nullopt;
  return *settings_.dataFolder / kFileName;
}

std::optional<Notifications::FileContent> Notifications::ReadFile(const std::filesystem::path& file,
                                                                  std::string* error, PrefFileSystem* fs) {
  // Owns the fallback file system until the function returns, since fs is only a bare pointer to
  // it.
  std::shared_ptr<PrefFileSystem> posix;
  if (!fs) {
    posix = PrefFileSystem::Posix();
    fs = posix.get();
  }
  std::string text;
  if (const std::error_code ec = fs->Read(file, text)) {
    if (error) *error = file.string() + ": " + ec.message();
    return std::nullopt;
  }
  // Catches the parser's errors as well as those FromJson throws for a wrong shape or time, so
  // callers see one kind of failure.
  try {
    return FromJson(json::parse(text));
  } catch (const std::exception& e) {
    if (error) *error = file.string() + " is damaged (" + e.what() + ")";
    return std::nullopt;
  }
}

// A false result means only the file is behind: the change stays in memory, and the next
// successful save includes it. Without a data folder there is nothing to write, which counts as
// success.
bool Notifications::Persist() {
  const auto file = filePath();
  if (!file) return true;
  json doc{{"format", kFormat}, {"channels", json::array()}, {"pending", json::array()}};
  for (const auto& c : channels_) doc["channels"].push_back(ToJson(c));
  for (const auto& p : pending_) doc["pending"].push_back(ToJson(p));
  const std::string text = doc.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
  if (const auto failed = WriteFileAtomically(*fs_, *file, text)) {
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
  // An identical registration returns early, so registering the same channels at every start costs
  // no write. A known id with other details is overwritten in place.
  if (it != channels_.end() && it->name == channel.name && it->importance == channel.importance &&
      it->description == channel.description)
    return true;
  if (it != channels_.end())
    *it = channel;
  else
    channels_.push_back(channel);
  return Persist();
}

bool Notifications::CancelAll() {
  if (settings_.failCancel) {
    LogWarning("Notifications: the service refused to cancel the pending notifications");
    return false;
  }
  // Channels are kept; only reminders are dropped, and an empty list needs no write.
  if (pending_.empty()) return true;
  pending_.clear();
  return Persist();
}

bool Notifications::Send(const Notification& notification, const std::string& channel, int id) {
  if (settings_.failSend) {
    LogWarning("Notifications: the service refused notification " + std::to_string(id));
    return false;
  }
  if (std::none_of(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == channel; })) {
    LogWarning("Notifications: no channel " + channel + "; notification " + std::to_string(id) + " dropped");
    return false;
  }
  // Finds the first entry whose id is not below the new one, which keeps the list sorted and ids
  // unique. With 2, 5 and 9 pending, sending 5 replaces that entry and sending 7 goes in before 9.
  auto it =
      std::lower_bound(pending_.begin(), pending_.end(), id, [](const auto& p, int v) { return p.id < v; });
  PendingNotification entry{id, channel, notification};
  if (it != pending_.end() && it->id == id)
    *it = std::move(entry);
  else
    pending_.insert(it, std::move(entry));
  return Persist();
}

void Notifications::DeliverDue(DateTime utcNow) {
  std::vector<PendingNotification> due;
  for (const auto& p : pending_)
    if (p.notification.fireTime <= utcNow) due.push_back(p);
  if (due.empty()) return;
  // Must use the same test as the loop above, or a reminder could be lost or delivered twice.
  std::erase_if(pending_, [&](const auto& p) { return p.notification.fireTime <= utcNow; });
  // Earliest first; reminders with equal times keep their id order because the sort is stable.
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
    return a.notification.fireTime < b.notification.fireTime;
  });
  // Saved before presenting, so if the program dies while showing a reminder, the saved list no
  // longer holds it and it is not shown again.
  Persist();
  for (auto& p : due) {
    // The loop runs over a local list, so a presenter may call Send or CancelAll without
    // disturbing it. A reminder that could not be shown is not retried, and it joins the delivered
    // list like the others.
    if (presenter && !presenter(p))
      Log("Notification " + std::to_string(p.id) + " could not be shown; skipped");
    delivered_.push_back(std::move(p));
  }
}

}  // namespace vx
