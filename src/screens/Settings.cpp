/*
 * Runs the settings screen: it hides the screen it was opened from, flips stored switches, steps
 * through the languages and saves the last replay. Changes end in Refresh, which rereads the
 * stored values, so the widgets follow the profile and keep no state of their own. Close brings
 * back the screen that Open remembered.
 */
#include "screens/Settings.h"

#include <algorithm>

#include "game/DataManager.h"
#include "game/GameManager.h"
#include "game/Texts.h"
#include "screens/PressNotice.h"

namespace vexa {

namespace {
DataManager* Data() { return GameManager::Current ? GameManager::Current->dataManager : nullptr; }

void Show(bool on, vx::Label* text, vx::Image* knob) {
  ShowText(text, on ? "settings.on" : "settings.off");
  if (knob) knob->color = on ? Settings::kOn : Settings::kOff;
}
}  // namespace

// With no DataManager a switch reads as on, the same default a key without a stored value gets.
bool Settings::On(const char* key) const { return !Data() || Data()->GetBool(key, true); }

void Settings::Set(const char* key, bool on) {
  if (Data()) Data()->SetBool(key, on);
  Refresh();
}

void Settings::Open(vx::GameObject* from) {
  // A second Open would overwrite returnTo_, and Close would then bring back the wrong screen.
  if (IsOpen()) return;
  returnTo_ = from;
  if (from) from->SetActive(false);
  Refresh();
  if (SettingsPanel) SettingsPanel->SetActive(true);
}

void Settings::Close() {
  // IsOpen also proves SettingsPanel non-null, which the next line relies on.
  if (!IsOpen()) return;
  SettingsPanel->SetActive(false);
  if (returnTo_) returnTo_->SetActive(true);
  returnTo_ = nullptr;
}

void Settings::NextLanguage() {
  const vx::Localization& texts = Texts();
  const auto& all = texts.languages();
  if (all.empty()) return;
  const auto at = std::find(all.begin(), all.end(), texts.language());
  // Wraps round: with three languages, index 2 gives (2 + 1) % 3 = 0. A current language absent
  // from the list also leads to the first.
  const std::size_t next = at == all.end() ? 0 : (static_cast<std::size_t>(at - all.begin()) + 1) % all.size();
  UseLanguage(all[next], true);
  Refresh();
}

void Settings::SaveReplay() {
  if (!replays || !replays->HasLast()) return ExplainNoReplay();
  const std::optional<std::string> where = replays->SaveLast();
  if (notice)
    notice->Show(where ? Texts().Text("notice.replay_saved") + "\n" + *where : Texts().Text("notice.replay_not_saved"),
                 SettingsPanel);
}

void Settings::ExplainNoReplay() {
  if (notice) notice->Show(Texts().Text("notice.no_replay"), SettingsPanel);
}

void Settings::Refresh() {
  Show(SoundOn(), soundText, soundSwitch);
  Show(MusicOn(), musicText, musicSwitch);
  Show(VibrationOn(), vibrationText, vibrationSwitch);
  ShowText(languageText, "language.name");
  if (saveReplayButton) saveReplayButton->interactable = replays && replays->HasLast();
}

}  // namespace vexa
