/*
 * Builds the settings screen as a card of rows over a shade that takes stray presses. Row makes
 * the shared shape, a caption and a button, and SettingRow, LanguageRow and ReplayRow add what
 * differs. Presses call methods of the Settings object, and the labels, images and button it needs
 * later are stored in its fields as the rows are made. The panel is hidden once it is complete.
 */
#include <string>
#include <utility>

#include "assets/screens/ScreenKit.h"
#include "assets/screens/ScreenParts.h"
#include "screens/Settings.h"

namespace vexa::assets::screens {

namespace {

// A row of the settings screen: its name on the left, a button on the right.
vx::Button& Row(Builder& b, vx::GameObject& card, const char* name, const char* caption, float y, float captionWidth,
                const std::string& button, float buttonWidth, std::function<void()> onPress, vx::Vec4 color) {
  // Caption and button share the 720 width, so their widths must be chosen together: the language
  // caption ends at 40 + 300 = 340 and its button starts at 720 - 30 - 330 = 360.
  vx::Panel& row = b.Box(card, name, kTop, {0.f, y}, {720.f, 130.f}, kRowTint, 36.f);
  vx::Label& text =
      b.Label(row.gameObject(), "Caption", kLeft, {40.f, 0.f}, {captionWidth, 90.f}, Id{caption}, 52.f, kInk);
  // With the pivot on the left edge, the caption starts 40 in from the row's edge whatever its
  // width.
  text.pivot = {0.f, 0.5f};
  text.align = vx::TextAlign::Left;
  vx::Button& press = b.Button(row.gameObject(), button, kRight, {-30.f, 0.f}, {buttonWidth, 96.f}, std::move(onPress),
                               color, 48.f);
  press.pivot = {1.f, 0.5f};
  // The 96 high button gets a 150 high target, 10 beyond the 130 high row above and below. Rows
  // are 160 apart, so neighbouring targets still keep 10 between them; closer rows would make them
  // overlap.
  Reach(press);
  return press;
}

// An ON/OFF switch.
void SettingRow(Builder& b, vx::GameObject& card, const char* name, const char* caption, float y,
                std::function<void()> onToggle, vx::Label*& state, vx::Image*& knob) {
  // The switch is built looking ON, in both colour and text; the setting's real value is not read
  // here.
  vx::Button& toggle =
      Row(b, card, name, caption, y, 380.f, std::string(name) + "Toggle", 210.f, std::move(onToggle), Settings::kOn);
  // This is the button's own image, the one that carries the switch's colour.
  knob = toggle.gameObject().GetComponent<vx::Image>();
  state = &b.Label(toggle.gameObject(), "State", kCentre, {0.f, 0.f}, {210.f, 96.f}, Id{"settings.on"}, 50.f);
}

// The language row: a press on the language's own name moves on to the next one.
void LanguageRow(Builder& b, vx::GameObject& card, float y, std::function<void()> onPress, vx::Label*& name) {
  vx::Button& next =
      Row(b, card, "Language", "settings.language", y, 300.f, "LanguageButton", 330.f, std::move(onPress), kSlate);
  name = &b.Label(next.gameObject(), "Name", kCentre, {0.f, 0.f}, {310.f, 96.f}, Id{"language.name"}, 44.f);
  name->wrap = true;
}

// The replay row: the last attempt's replay saved for the player; grey until an attempt ended.
vx::Button& ReplayRow(Builder& b, vx::GameObject& card, float y, std::function<void()> onPress) {
  vx::Button& save =
      Row(b, card, "Replay", "settings.replay", y, 330.f, "SaveReplayButton", 300.f, std::move(onPress), kSlate);
  b.Label(save.gameObject(), "Text", kCentre, {0.f, 0.f}, {280.f, 96.f}, Id{"settings.save"}, 46.f);
  return save;
}

}  // namespace

void BuildSettings(Builder& b, vx::GameObject& canvas, Settings& settings) {
  vx::GameObject& panel = b.Panel(canvas, "SettingsPanel", kShade).gameObject();
  settings.SettingsPanel = &panel;
  b.Blocker(panel);
  vx::Panel& card = b.Box(panel, "Card", kCentre, {0.f, 0.f}, {840.f, 1240.f}, kCard, 48.f);
  vx::GameObject& c = card.gameObject();
  b.Label(c, "Title", kTop, {0.f, -80.f}, {800.f, 100.f}, Id{"settings.title"}, 80.f, kInk);
  // The screen lives on the canvas with the buttons that call it.
  Settings* sets = &settings;
  // Each handler holds a copy of the pointer, so the Settings object must outlive the buttons.
  auto withSettings = [sets](void (Settings::*f)()) { return [sets, f] { (sets->*f)(); }; };
  SettingRow(b, c, "Sound", "settings.sound", -230.f, withSettings(&Settings::ToggleSound), settings.soundText,
             settings.soundSwitch);
  SettingRow(b, c, "Music", "settings.music", -390.f, withSettings(&Settings::ToggleMusic), settings.musicText,
             settings.musicSwitch);
  SettingRow(b, c, "Vibration", "settings.vibration", -550.f, withSettings(&Settings::ToggleVibration),
             settings.vibrationText, settings.vibrationSwitch);
  LanguageRow(b, c, -710.f, withSettings(&Settings::NextLanguage), settings.languageText);
  settings.saveReplayButton = &ReplayRow(b, c, -870.f, withSettings(&Settings::SaveReplay));
  // Already kMinTarget high and wider than that, so it needs no Reach.
  vx::Button& done = b.Button(c, "SettingsCloseButton", kBottom, {0.f, 50.f}, {420.f, kMinTarget},
                              withSettings(&Settings::Close), kGreen, 44.f);
  b.Label(done.gameObject(), "Text", kCentre, {0.f, 0.f}, {420.f, kMinTarget}, Id{"settings.done"}, 64.f);
  panel.SetActive(false);
}

}  // namespace vexa::assets::screens
