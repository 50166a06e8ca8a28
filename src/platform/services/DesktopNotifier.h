#pragma once
// Shows due reminders as desktop notifications through the session's notification daemon. With
// no session bus or no daemon answering, it shows nothing and says so once in the log.
#include <optional>
#include <string>

#include "platform/services/Notifications.h"

namespace vx {

class DesktopNotifier {
 public:
  explicit DesktopNotifier(std::string appName);
  ~DesktopNotifier();
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  // False when no daemon answers or it refused the notification.
  bool Show(const PendingNotification& p);
  // Asks the daemon once; later calls give the same answer.
  bool DaemonAnswers();

 private:
  std::string appName_;
  std::optional<bool> answers_;
  bool initialised_ = false;
};

}  // namespace vx
