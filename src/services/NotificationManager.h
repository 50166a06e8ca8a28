#pragma once
// Invites the player back: four local reminders at 19:00 on days 1, 3, 4 and 5 after today,
// each naming the level reached. Replaced at every start, and again when the game goes to the
// background or quits, so that the level in the text is the one the player has now.
#include <string>

#include "platform/core/Clock.h"
#include "platform/core/Scene.h"

namespace vx {
class Notifications;
}

namespace vexa {

class NotificationManager : public vx::Behaviour {
 public:
  static constexpr const char* kChannelId = "Android_Notifications";
  static constexpr int kChannelImportance = 3;
  static constexpr const char* kTitle = "Vexa";
  static constexpr int kHourOfDay = 19;

  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  void RefreshSchedule();
  void CancelSchedule();
  // `time` is the UTC instant the reminder fires at.
  void ScheduleNotification(int notID, vx::DateTime time);

  static std::string ReminderText(int level);
  // 19:00 local time on the day `daysAhead` days after the clock's local today, as a UTC
  // instant: the local calendar date-time is converted, so a clock change in between moves the
  // instant and not the hour.
  static vx::DateTime ReminderTime(const vx::Clock& clock, int daysAhead);

 private:
  vx::Notifications* service() const;
};

}  // namespace vexa
