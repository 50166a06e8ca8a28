#pragma once

namespace vx {

// What the game asks of the application; each backend honours what it can.
struct AppSettings {
  int sleepTimeout = -2;  // -1: never dim or sleep; -2: the system's setting
  bool runInBackground = true;
  int vSyncCount = 1;
  int targetFrameRate = -1;  // -1: as fast as the platform likes
};

}  // namespace vx
