#pragma once
// The settings screen: sound, music and vibration, each on or off, and the language, all kept in
// the player's profile; and the last attempt's replay, saved for the player where the game keeps
// its attempts (ReplayShelf).
// Sound off silences everything, the music too; music off leaves the effects. It opens from the
// home screen and from the pause screen, and closes back to where it came from.
#include "platform/core/Scene.h"
#include "platform/ui/Widget.h"
#include "screens/ReplayShelf.h"

namespace vexa {

class PressNotice;

class Settings : public vx::Behaviour {
 public:
  static constexpr const char* kSoundKey = "SoundOn";
  static constexpr const char* kMusicKey = "MusicOn";
  static constexpr const char* kVibrationKey = "VibrationOn";

  vx::GameObject* SettingsPanel = nullptr;
  vx::Label* soundText = nullptr;
  vx::Label* musicText = nullptr;
  vx::Label* vibrationText = nullptr;
  vx::Image* soundSwitch = nullptr;
  vx::Image* musicSwitch = nullptr;
  vx::Image* vibrationSwitch = nullptr;
  vx::Label* languageText = nullptr;  // the language in use, in its own name
  vx::Button* saveReplayButton = nullptr;  // grey until an attempt ended
  // Where the attempts are kept; null (the tools, a game that records nothing): none to save.
  ReplayShelf* replays = nullptr;
  PressNotice* notice = nullptr;  // says where the replay went, or why there is none

  static constexpr vx::Vec4 kOn{0.26f, 0.78f, 0.36f, 1.f};
  static constexpr vx::Vec4 kOff{0.55f, 0.57f, 0.64f, 1.f};

  bool SoundOn() const { return On(kSoundKey); }
  void SetSoundOn(bool on) { Set(kSoundKey, on); }
  bool MusicOn() const { return On(kMusicKey); }
  void SetMusicOn(bool on) { Set(kMusicKey, on); }
  bool VibrationOn() const { return On(kVibrationKey); }
  void SetVibrationOn(bool on) { Set(kVibrationKey, on); }

  // Shows the screen over `from`, which is hidden meanwhile and shown again by Close.
  void Open(vx::GameObject* from);
  void Close();
  bool IsOpen() const { return SettingsPanel && SettingsPanel->activeSelf(); }
  void ToggleSound() { SetSoundOn(!SoundOn()); }
  void ToggleMusic() { SetMusicOn(!MusicOn()); }
  void ToggleVibration() { SetVibrationOn(!VibrationOn()); }
  // The next of the shipped languages, in the settings' order, kept as the player's choice.
  void NextLanguage();
  // The last attempt's replay saved for the player, with a word of where it went.
  void SaveReplay();
  // The grey button's answer: no attempt has ended yet.
  void ExplainNoReplay();
  void Refresh();

 private:
  // Every switch is on until the player turns it off.
  bool On(const char* key) const;
  void Set(const char* key, bool on);
  vx::GameObject* returnTo_ = nullptr;
};

}  // namespace vexa
