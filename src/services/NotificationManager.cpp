/*
 * Start, pause and quit all end in RefreshSchedule, which cancels what is waiting and then sends
 * one notification per row of kSchedule. The service is looked up through GameManager at each use,
 * and without one the calls do nothing. Start registers the channel before it schedules, because
 * every send names that channel.
 */
#include "services/NotificationManager.h"

#include "game/GameManager.h"
#include "game/Texts.h"
#include "platform/services/Notifications.h"
#include "platform/services/Services.h"
#include "progression/LevelManager.h"

namespace vexa {

namespace {
// Identifier and days after today; there is no reminder on day 2.
constexpr struct {
  int id;
  int days;
} kSchedule[] = {{1, 1}, {2, 3}, {3, 4}, {4, 5}};
}  // namespace

// Null when the current GameManager, its services or the notification service is absent; each
// caller tests for it.
vx::Notifications* NotificationManager::service() const {
  GameManager* gm = GameManager::Current;
  return gm && gm->services ? gm->services->notifications.get() : nullptr;
}

void NotificationManager::Start() {
  if (vx::Notifications* s = service())
    s->RegisterChannel({kChannelId, Texts().Text("reminder.channel_name"), kChannelImportance,
                        Texts().Text("reminder.channel_description")});
  RefreshSchedule();
}

void NotificationManager::OnApplicationPause(bool paused) {
  if (paused) RefreshSchedule();
}

void NotificationManager::OnApplicationQuit() { RefreshSchedule(); }

void NotificationManager::RefreshSchedule() {
  CancelSchedule();
  for (const auto& r : kSchedule) ScheduleNotification(r.id, ReminderTime(scene().clock(), r.days));
}

void NotificationManager::CancelSchedule() {
  if (vx::Notifications* s = service()) s->CancelAll();
}

void NotificationManager::ScheduleNotification(int notID, vx::DateTime time) {
  vx::Notifications* s = service();
  if (!s) return;
  // Current was tested inside service(); levelManager is not tested and must be set by now.
  const int level = GameManager::Current->levelManager->CurrentGameLevel();
  s->Send({kTitle, ReminderText(level), time}, kChannelId, notID);
}

std::string NotificationManager::ReminderText(int level) {
  return Texts().Text("reminder.text", {vx::Count("level", level)});
}

vx::DateTime NotificationManager::ReminderTime(const vx::Clock& clock, int daysAhead) {
  using namespace std::chrono;
  // Dropping the time of day first makes the hour of the call irrelevant: 22:15 on the 10th with
  // daysAhead 1 gives 19:00 on the 11th.
  const sys_days today = floor<days>(clock.LocalNow());
  const vx::DateTime local = time_point_cast<milliseconds>(today + days{daysAhead}) + hours{kHourOfDay};
  return clock.LocalToUtc(local);
}

}  // namespace vexa
