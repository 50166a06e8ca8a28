/*
 * Builds a pause button, a settings button and the pause screen, all wired to one PauseMenu.
 * Presses go straight to PauseMenu's methods, and the pointers stored in it are how the menu
 * reaches the widgets made here. pm.MasterPanel and pm.HomePanel must already be set, since both
 * are dereferenced.
 */
#include "assets/screens/ScreenKit.h"
#include "assets/screens/ScreenParts.h"
#include "screens/PanelManager.h"
#include "screens/PauseMenu.h"

namespace vexa::assets::screens {

void BuildPause(Builder& b, vx::GameObject& canvas, PanelManager& pm, PauseMenu& pause) {
  // The menu lives on the canvas with the buttons that call it.
  PauseMenu* menu = &pause;
  // Copies the pointer, not a reference to a local, so the handlers stay valid after BuildPause
  // returns, for as long as the PauseMenu lives.
  auto withPause = [menu](void (PauseMenu::*f)()) { return [menu, f] { (menu->*f)(); }; };
  // The pause button shows only during a run, on the master panel beside the level bar.
  pause.pauseButton = &b.IconButton(*pm.MasterPanel, "PauseButton", kTopLeft, {30.f, -30.f}, "pause",
                                    withPause(&PauseMenu::Pause), kSlate);
  // Set the pivot before Reach, which uses it: the target grows from 130 to 150 and the position
  // moves from (30, -30) to (20, -20), so the centre stays at (95, -95).
  pause.pauseButton->pivot = {0.f, 1.f};
  Reach(*pause.pauseButton);
  pause.pauseButton->SetActive(false);
  vx::Button& gear = b.IconButton(*pm.HomePanel, "SettingsButton", kTopLeft, {30.f, -30.f}, "gear",
                                  withPause(&PauseMenu::OpenSettings), kSlate);
  gear.pivot = {0.f, 1.f};
  Reach(gear);

  vx::GameObject& paused = b.Panel(canvas, "PausePanel", kShade).gameObject();
  pause.PausePanel = &paused;
  b.Blocker(paused);
  b.Label(paused, "Title", kCentre, {0.f, 330.f}, {900.f, 140.f}, Id{"pause.title"}, 120.f, kYellow);
  vx::Button& resume = b.Button(paused, "ResumeButton", kCentre, {0.f, 40.f}, {560.f, 170.f},
                                withPause(&PauseMenu::Resume), kGreen, 52.f);
  b.Label(resume.gameObject(), "Text", kCentre, {0.f, 0.f}, {560.f, 170.f}, Id{"pause.resume"}, 76.f);
  vx::Button& toSettings = b.Button(paused, "PauseSettingsButton", kCentre, {0.f, -180.f}, {560.f, 150.f},
                                    withPause(&PauseMenu::OpenSettings), kSlate, 52.f);
  b.Label(toSettings.gameObject(), "Text", kCentre, {0.f, 0.f}, {560.f, 150.f}, Id{"pause.settings"}, 64.f);
  paused.SetActive(false);
}

}  // namespace vexa::assets::screens
