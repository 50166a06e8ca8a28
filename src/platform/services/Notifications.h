#pragma once
// Local-notification stand-in: channels, and reminders pending under an explicit id, kept in
// notifications.json in the data folder (memory only without one) and written atomically. A
// reminder whose time comes while the game runs goes to the presenter (the desktop shows it) and
// leaves the list. Settings can make each call fail, as a device service may.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/storage/PrefFileSystem.h"

namespace vx {

struct NotificationChannel {
  std::string id;
  std::string name;
  int importance = 3;  // the service's default
  std::string description;
};

struct Notification {
  std::string title;
  std::string text;
  DateTime fireTime;  // UTC
};

struct PendingNotification {
  int id = 0;
  std::string channel;
  Notification notification;
};

class Notifications {
 public:
  static constexpr const char* kFileName = "notifications.json";

  struct Settings {
    std::optional<std::filesystem::path> dataFolder;
    bool failRegister = false;
    bool failCancel = false;
    bool failSend = false;
    // Null: the real file system.
    std::shared_ptr<PrefFileSystem> fileSystem;
  };

  // Loads what an earlier run left pending; a damaged file is set aside (logged) and the list starts
  // empty. Saves go beside the target when the file is a link.
  explicit Notifications(Settings settings);
  Notifications() : Notifications(Settings{}) {}

  // Each returns false (and logs) when the service refused the call or could not keep the change.
  bool RegisterChannel(const NotificationChannel& channel);
  bool CancelAll();
  // Replaces a pending reminder with the same id. The channel must be registered.
  bool Send(const Notification& notification, const std::string& channel, int id);

  // Hands every reminder due at `utcNow` to the presenter, earliest first, and drops it.
  void DeliverDue(DateTime utcNow);
  // Shows one reminder; false when it could not be shown (it is dropped all the same).
  std::function<bool(const PendingNotification&)> presenter;

  const std::vector<NotificationChannel>& channels() const { return channels_; }
  // In order of id.
  const std::vector<PendingNotification>& pending() const { return pending_; }
  const std::vector<PendingNotification>& delivered() const { return delivered_; }
  std::optional<std::filesystem::path> filePath() const;

  // Reads a notifications file; nullopt with the reason when it is missing or damaged.
  struct FileContent {
    std::vector<NotificationChannel> channels;
    std::vector<PendingNotification> pending;
  };
  static std::optional<FileContent> ReadFile(const std::filesystem::path& file, std::string* error,
                                             PrefFileSystem* fs = nullptr);

 private:
  bool Persist();

  Settings settings_;
  std::shared_ptr<PrefFileSystem> fs_;
  std::vector<NotificationChannel> channels_;
  std::vector<PendingNotification> pending_;
  std::vector<PendingNotification> delivered_;
};

}  // namespace vx
