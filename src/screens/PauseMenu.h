#pragma once
// Pausing a run: the pause button, the pause screen (resume, settings), a pause of its own when
// the app goes to the background mid-run, and the desktop's keys: Escape backs out of whatever
// is open (or pauses a run), Space starts the level.
#include "platform/core/Scene.h"
#include "platform/ui/Widget.h"

namespace vexa {

class Settings;

class PauseMenu : public vx::Behaviour {
 public:
  vx::GameObject* PausePanel = nullptr;
  vx::Button* pauseButton = nullptr;
  Settings* settings = nullptr;

  bool paused() const { return paused_; }
  // Only a run in progress pauses; time stands still until Resume.
  void Pause();
  void Resume();
  void OpenSettings();
  // Escape / Back: closes the settings, the pause, the gift or the shop screen, or pauses a run.
  void Back();

  void Update() override;
  void OnApplicationPause(bool paused) override;

 private:
  bool paused_ = false;
  float savedTimeScale_ = 1.f;
};

}  // namespace vexa
