/*
 * Passes reminders to the desktop through libnotify. Show goes through DaemonAnswers, which looks
 * for a session bus, starts the library and asks the daemon who it is, then keeps the answer for
 * the object's lifetime. A daemon started later is therefore not noticed.
 */
#include "platform/services/DesktopNotifier.h"

#include <libnotify/notify.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/Log.h"

namespace vx {
namespace {
// Without a session bus, GLib would try to launch one of its own; we only talk to one that runs.
bool SessionBusExists() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  // The error code overload makes an unreadable path count as no bus instead of throwing.
  return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}
}  // namespace

DesktopNotifier::DesktopNotifier(std::string appName) : appName_(std::move(appName)) {}

DesktopNotifier::~DesktopNotifier() {
  if (initialised_) notify_uninit();
}

bool DesktopNotifier::DaemonAnswers() {
  if (answers_) return *answers_;
  // Stored before the checks, so each early return below leaves a remembered no.
  answers_ = false;
  if (!SessionBusExists()) {
    Log("Notifications: no session bus; reminders are not shown on this desktop");
    return false;
  }
  if (!notify_init(appName_.c_str())) return false;
  // Kept apart from the answer: the library needs its shutdown in the destructor even when no
  // daemon replied.
  initialised_ = true;
  // Start as null so that the frees below are harmless for any string the call did not fill in.
  char* name = nullptr;
  char* vendor = nullptr;
  char* version = nullptr;
  char* protocolVersion = nullptr;
  answers_ = notify_get_server_info(&name, &vendor, &version, &protocolVersion) != FALSE;
  if (*answers_)
    Log(std::string("Notifications: shown through ") + (name ? name : "the notification daemon"));
  else
    Log("Notifications: no notification daemon answers; reminders are not shown");
  g_free(name);
  g_free(vendor);
  g_free(version);
  g_free(protocolVersion);
  return *answers_;
}

bool DesktopNotifier::Show(const PendingNotification& p) {
  if (!DaemonAnswers()) return false;
  NotifyNotification* n =
      notify_notification_new(p.notification.title.c_str(), p.notification.text.c_str(), nullptr);
  GError* error = nullptr;
  const bool shown = notify_notification_show(n, &error) != FALSE;
  if (!shown) {
    Log(std::string("Notifications: the daemon refused a reminder (") +
        (error ? error->message : "no reason") + ")");
    g_clear_error(&error);
  }
  // Gives up our reference whether or not the daemon accepted the reminder.
  g_object_unref(G_OBJECT(n));
  return shown;
}

}  // namespace vx
