// The player's language: the device's nearest until one is chosen on the settings screen, the
// choice kept in the profile, a run's --lang over both, and the screens and reminders written in it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "assets/GameApp.h"
#include "game/GameManager.h"
#include "platform/services/Notifications.h"
#include "platform/services/Services.h"
#include "platform/storage/PrefStore.h"
#include "platform/text/Localization.h"
#include "platform/ui/Widget.h"
#include "screens/PanelManager.h"
#include "screens/Settings.h"
#include "support/ScratchFolder.h"

namespace vexa {
namespace {

// The folder outlives each app, so every Launch in a test is a new run over the same stored
// profile. It is declared before the app and is therefore destroyed after it. The app is null
// until the first Launch.
class Language : public ::testing::Test {
 protected:
  vxtest::ScratchFolder folder{"vexa-language"};
  std::unique_ptr<GameApp> app;

  void Launch(std::vector<std::string> device, std::optional<std::string> forced = std::nullopt) {
    // The old run must end before the next is built. Assigning alone would construct the new app
    // while the old one still held the same folder.
    app.reset();
    GameOptions o;
    o.dataDir = folder.path();
    o.deviceLanguages = std::move(device);
    o.language = std::move(forced);
    app = std::make_unique<GameApp>(o);
  }
  // The label `object` under `parent`, shown or not.
  const vx::Label& Text(const std::string& object, const std::string& parent) {
    // Object names such as Text repeat under different parents, so both names must match. If
    // several objects match, the last one visited wins.
    const vx::Label* found = nullptr;
    app->scene().ForEachObject([&](vx::GameObject& o) {
      const vx::Transform* up = o.transform().parent();
      if (o.name == object && up && up->gameObject().name == parent) found = o.GetComponent<vx::Label>();
    });
    // Static because the function returns a reference. A failed lookup is reported and then
    // compared as an empty label instead of crashing on null.
    static const vx::Label kNone;
    EXPECT_NE(found, nullptr) << parent << "/" << object;
    return found ? *found : kNone;
  }
  // The assertion leaves only this helper when the button is missing; the calling test carries on.
  void Tap(const char* button) {
    vx::GameObject* o = app->scene().Find(button);
    ASSERT_NE(o, nullptr) << button;
    app->TapCanvas(o->GetComponent<vx::Button>()->rect().center());
  }
  std::string Stored() { return app->prefs().GetString("Language"); }
};

TEST_F(Language, TheDevicesNearestUntilThePlayerChoosesAndTheChoiceIsKept) {
  // The list is tried in order: nl-NL finds no match, fr-CA is served by fr, and de is never
  // needed.
  Launch({"nl-NL", "fr-CA", "de"});
  EXPECT_EQ(app->texts().language(), "fr");
  EXPECT_EQ(Text("Text", "ContinueButton").text, app->texts().Text("home.tap_to_play"));
  // Without this line the comparison above would also pass if French merely repeated the English
  // words.
  EXPECT_NE(Text("Text", "ContinueButton").text, "TAP TO PLAY");
  EXPECT_EQ(Stored(), "") << "the device's language is not a choice";

  // The settings screen's language button, pressed as a finger would: the next language, with the
  // screens written again at once and the choice in the profile.
  Tap("SettingsButton");
  Tap("LanguageButton");
  EXPECT_EQ(app->texts().language(), "de");
  EXPECT_EQ(Stored(), "de");
  EXPECT_EQ(Text("Name", "LanguageButton").text, "DEUTSCH");
  EXPECT_EQ(Text("Caption", "Sound").text, app->texts().Text("settings.sound"));
  EXPECT_EQ(Text("Text", "ContinueButton").text, app->texts().Text("home.tap_to_play"));

  Launch({"fr"});
  EXPECT_EQ(app->texts().language(), "de") << "the kept choice goes over the device";
  Launch({"fr"}, "ja");
  EXPECT_EQ(app->texts().language(), "ja") << "a run's own language goes over the choice";
  EXPECT_EQ(Stored(), "de") << "and is not kept";
}

TEST_F(Language, AStoredCodeWithoutATableAndAnUnknownDeviceFallBack) {
  Launch({});
  // Written straight into the profile, because the language button only steps through languages
  // that exist.
  app->prefs().SetString("Language", "xx-Klingon");
  app->prefs().Save();
  Launch({"pt-PT"});
  EXPECT_EQ(app->texts().language(), "pt-BR");
  // Neither device language finds a match, so the run ends on English.
  Launch({"sv-SE", "zh-TW"});
  EXPECT_EQ(app->texts().language(), "en");
  EXPECT_EQ(Text("Text", "ContinueButton").text, "TAP TO PLAY");
}

TEST_F(Language, TheLanguageButtonGoesRoundEveryLanguageBackToTheFirst) {
  Launch({});
  Tap("SettingsButton");
  const auto& all = app->texts().languages();
  ASSERT_EQ(all.size(), 12u);
  // The round starts at entry 0: the first tap gives entry 1, and the twelfth gives 12 % 12 = 0,
  // the first language again.
  for (std::size_t k = 1; k <= all.size(); ++k) {
    Tap("LanguageButton");
    EXPECT_EQ(app->texts().language(), all[k % all.size()]);
  }
}

TEST_F(Language, RemindersAreWrittenInTheLanguageOfTheLastRun) {
  Launch({"ru"});
  const vx::Notifications* service = app->services().notifications.get();
  ASSERT_EQ(service->pending().size(), 4u);
  EXPECT_EQ(service->pending().front().notification.text, app->texts().Text("reminder.text", {vx::Count("level", 1)}));
  Tap("SettingsButton");
  Tap("LanguageButton");  // ru -> tr
  ASSERT_EQ(app->texts().language(), "tr");
  const std::string turkish = app->texts().Text("reminder.text", {vx::Count("level", 1)});
  // Makes sure the level number really went into the sentence, so the comparison at the end is not
  // between two unfilled templates.
  ASSERT_NE(turkish.find('1'), std::string::npos);
  app->scene().NotifyQuit();  // leaving schedules them again, in the language chosen
  // The app has to be gone before its folder is read by a second service. The pointer to the app's
  // own service dangles from here on, while the Turkish text is a copy and stays valid.
  app.reset();
  vx::Notifications::Settings read;
  read.dataFolder = folder.path();
  const vx::Notifications kept(read);
  ASSERT_EQ(kept.pending().size(), 4u);
  for (const auto& n : kept.pending()) EXPECT_EQ(n.notification.text, turkish);
}

}  // namespace
}  // namespace vexa
