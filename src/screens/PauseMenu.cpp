#include "screens/PauseMenu.h"

#include "game/GameManager.h"
#include "screens/GiftManager.h"
#include "screens/PanelManager.h"
#include "screens/Settings.h"

namespace vexa {

namespace {
bool Shown(const vx::GameObject* o) { return o && o->activeSelf(); }
}  // namespace

void PauseMenu::Pause() {
  GameManager* gm = GameManager::Current;
  if (paused_ || !gm || gm->status != GameStatus::Playing) return;
  paused_ = true;
  savedTimeScale_ = scene().time().timeScale;
  scene().time().timeScale = 0.f;
  if (PausePanel) PausePanel->SetActive(true);
}

void PauseMenu::Resume() {
  if (!paused_) return;
  paused_ = false;
  if (settings) settings->Close();
  if (PausePanel) PausePanel->SetActive(false);
  scene().time().timeScale = savedTimeScale_;
}

void PauseMenu::OpenSettings() {
  if (!settings) return;
  PanelManager* panels = GameManager::Current ? GameManager::Current->panelManager : nullptr;
  // From the pause screen while paused, otherwise from the home screen.
  settings->Open(paused_ ? PausePanel : panels ? panels->HomePanel : nullptr);
}

void PauseMenu::Back() {
  GameManager* gm = GameManager::Current;
  if (!gm) return;
  PanelManager& panels = *gm->panelManager;
  if (settings && settings->IsOpen()) {
    settings->Close();
  } else if (paused_) {
    Resume();
  } else if (Shown(panels.GiftPanel)) {
    gm->giftManager->Close();
  } else if (Shown(panels.ShopPanel)) {
    gm->ResetScene();  // as the shop's own back button does
  } else if (gm->status == GameStatus::Playing) {
    Pause();
  }
}

void PauseMenu::Update() {
  GameManager* gm = GameManager::Current;
  if (!gm) return;
  if (paused_) {
    // Anything that sets the time scale meanwhile (remote tuning) takes effect on resume.
    if (scene().time().timeScale != 0.f) {
      savedTimeScale_ = scene().time().timeScale;
      scene().time().timeScale = 0.f;
    }
    // A run that ended behind the pause screen (a reset from outside) is not left frozen.
    if (gm->status != GameStatus::Playing) Resume();
  }
  if (pauseButton) {
    const bool want = gm->status == GameStatus::Playing && !paused_;
    if (pauseButton->activeSelf() != want) pauseButton->SetActive(want);
  }
  const vx::Input& in = scene().input();
  if (in.keyPressedThisFrame(vx::Key::Escape)) Back();
  if (in.keyPressedThisFrame(vx::Key::Space) && gm->status == GameStatus::Waiting && Shown(gm->panelManager->HomePanel) &&
      !(settings && settings->IsOpen()))
    gm->Play();
}

void PauseMenu::OnApplicationPause(bool background) {
  if (background) Pause();
}

}  // namespace vexa
