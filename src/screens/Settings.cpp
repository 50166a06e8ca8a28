/*
 * Keeps the sound and vibration switches in the game's data store and shows them on a panel that
 * stands in for the one it was opened from. Setters write first and then call Refresh, which reads
 * the values back, so the panel shows what is stored.
 */
#include "screens/Settings.h"

#include "game/DataManager.h"
#include "game/GameManager.h"

namespace vexa {

namespace {
DataManager* Data() { return GameManager::Current ? GameManager::Current->dataManager : nullptr; }
}  // namespace

// Without a data store, or with nothing saved yet, both switches count as on.
bool Settings::SoundOn() const { return !Data() || Data()->GetBool(kSoundKey, true); }
bool Settings::VibrationOn() const { return !Data() || Data()->GetBool(kVibrationKey, true); }
void Settings::SetSoundOn(bool on) {
  if (Data()) Data()->SetBool(kSoundKey, on);
  Refresh();
}
void Settings::SetVibrationOn(bool on) {
  if (Data()) Data()->SetBool(kVibrationKey, on);
  Refresh();
}
void Settings::ToggleSound() { SetSoundOn(!SoundOn()); }
void Settings::ToggleVibration() { SetVibrationOn(!VibrationOn()); }

void Settings::Open(vx::GameObject* from) {
  // A second Open must not replace returnTo_, or Close would bring back the wrong panel.
  if (IsOpen()) return;
  returnTo_ = from;
  if (from) from->SetActive(false);
  Refresh();
  if (SettingsPanel) SettingsPanel->SetActive(true);
}

void Settings::Close() {
  if (!IsOpen()) return;
  SettingsPanel->SetActive(false);
  if (returnTo_) returnTo_->SetActive(true);
  // Cleared so that a later Open with null brings nothing back.
  returnTo_ = nullptr;
}

void Settings::Refresh() {
  const bool sound = SoundOn(), vibration = VibrationOn();
  if (soundText) soundText->text = sound ? "ON" : "OFF";
  if (vibrationText) vibrationText->text = vibration ? "ON" : "OFF";
  if (soundSwitch) soundSwitch->color = sound ? kOn : kOff;
  if (vibrationSwitch) vibrationSwitch->color = vibration ? kOn : kOff;
}

}  // namespace vexa
