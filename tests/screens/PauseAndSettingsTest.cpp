// Pausing a run, the settings screen, the desktop keys, the crowd counter, and the sounds and
// buzzes that follow the game.
#include <gtest/gtest.h>

#include "RecordingOutputs.h"
#include "ScreensTestSupport.h"
#include "assets/sound/SoundBank.h"
#include "platform/render/components/Label3D.h"
#include "platform/ui/Canvas.h"
#include "screens/Feedback.h"
#include "screens/GiftManager.h"
#include "screens/PauseMenu.h"
#include "screens/Settings.h"

namespace vexa {
namespace {

using testing::RecordingAudio;
using testing::RecordingHaptics;
using testing::Shown;

// Plays a whole game through canvas taps, key presses and background notices, then reads back what
// the pause menu, settings, crowd label and feedback made of them. The fixture inherits Game, so
// the app and its managers are already built when the component references here are looked up on
// the canvas object. Sounds are recorded only once a test points feedback at the recorder; until
// then feedback keeps the output the app gave it. Tests that need a run call Start first, since
// pausing, firing and the counter depend on the Playing status. The sound bank test at the end
// needs no game and inspects the samples alone.
class PauseAndSettings : public ::testing::Test, public testing::Game {
 protected:
  vx::GameObject& canvasObject = app.canvas().gameObject();
  PauseMenu& pause = *canvasObject.GetComponent<PauseMenu>();
  Settings& settings = *canvasObject.GetComponent<Settings>();
  Feedback& feedback = *canvasObject.GetComponent<Feedback>();
  RecordingAudio audio;
  // Runs one frame after the press, so the checks that follow see what the key led to.
  void Key(vx::Key k) {
    app.scene().input().PressKey(k);
    app.Frame();
  }
  // The point is mid-width and low on the canvas, clear of the buttons. A failed ASSERT here
  // returns from this helper only, not from the calling test.
  void Start() {
    app.TapCanvas({540.f, 200.f});
    ASSERT_EQ(gm.status, GameStatus::Playing);
  }
};

TEST_F(PauseAndSettings, ThePauseButtonStopsTheRunAndResumeGoesOn) {
  EXPECT_FALSE(Shown(pause.pauseButton)) << "no pause on the home screen";
  Start();
  app.Frame();
  ASSERT_TRUE(Shown(pause.pauseButton));
  app.RunFor(1.0);
  app.TapCanvas(pause.pauseButton->rect().center());
  ASSERT_TRUE(pause.paused());
  EXPECT_TRUE(Shown(pause.PausePanel));
  // Kept for two checks: the position must equal it while paused and exceed it after resuming.
  const float z = gm.gameZPosition;
  const double scale = pm.gameObject().scene().time().timeScale;
  EXPECT_EQ(scale, 0.0);
  for (int i = 0; i < 60; ++i) app.Frame();
  // Exact equality is meant: with a time scale of 0 even a tiny drift over the sixty frames is an
  // error.
  EXPECT_EQ(gm.gameZPosition, z) << "the road stands still";
  // A press anywhere but the buttons lands on the pause screen, not on the road.
  app.TapCanvas({100.f, 200.f});
  EXPECT_TRUE(pause.paused());
  app.TapCanvas(app.scene().Find("ResumeButton")->GetComponent<vx::Button>()->rect().center());
  EXPECT_FALSE(pause.paused());
  EXPECT_FALSE(Shown(pause.PausePanel));
  // Asking for more than 1 tells the run's own scale from a plain reset to 1, which would resume
  // at the wrong speed.
  EXPECT_GT(app.scene().time().timeScale, 1.f) << "the tuned time scale is back";
  app.RunFor(0.5);
  EXPECT_GT(gm.gameZPosition, z);
}

// The same pair of notices is sent twice, on the home screen and in a run. Only the second may
// pause, and the pause must outlast the return to the foreground.
TEST_F(PauseAndSettings, GoingToTheBackgroundMidRunPausesItButNotTheHomeScreen) {
  app.scene().NotifyPause(true);
  app.scene().NotifyPause(false);
  EXPECT_FALSE(pause.paused());
  Start();
  app.scene().NotifyPause(true);
  app.scene().NotifyPause(false);
  EXPECT_TRUE(pause.paused()) << "back from the background, the run waits for the player";
}

// Walks through shop, gift panel, settings and run in one session, so each Escape must leave the
// home screen usable for the next step.
TEST_F(PauseAndSettings, EscapeBacksOutOfEachScreenAndSpaceStarts) {
  SetLevel(2);
  app.TapCanvas(pm.shopButton->rect().center());
  ASSERT_TRUE(Shown(pm.ShopPanel));
  Key(vx::Key::Escape);
  EXPECT_TRUE(Shown(pm.HomePanel));
  EXPECT_TRUE(Shown(pm.MasterPanel));

  // The clock moves on and a frame runs before the tap, so the gift button has caught up with the
  // new time.
  app.AdvanceClock(301);
  app.Frame();
  app.TapCanvas(pm.freeGiftButton->rect().center());
  ASSERT_TRUE(Shown(pm.GiftPanel));
  app.RunFor(0.6);
  Key(vx::Key::Escape);
  EXPECT_TRUE(Shown(pm.HomePanel));

  app.TapCanvas(app.scene().Find("SettingsButton")->GetComponent<vx::Button>()->rect().center());
  ASSERT_TRUE(settings.IsOpen());
  EXPECT_FALSE(Shown(pm.HomePanel));
  Key(vx::Key::Space);
  EXPECT_EQ(gm.status, GameStatus::Waiting) << "Space does not start a level behind the settings";
  Key(vx::Key::Escape);
  EXPECT_FALSE(settings.IsOpen());
  EXPECT_TRUE(Shown(pm.HomePanel));

  Key(vx::Key::Space);
  ASSERT_EQ(gm.status, GameStatus::Playing);
  // In a run Escape works as a toggle: the first press pauses, the second resumes.
  Key(vx::Key::Escape);
  EXPECT_TRUE(pause.paused());
  Key(vx::Key::Escape);
  EXPECT_FALSE(pause.paused());
}

// Checks three places for a switch: the stored string, the label and the switch colour. The pause
// panel hides while the settings are open, yet the run must stay paused throughout.
TEST_F(PauseAndSettings, SettingsAreKeptInTheProfileAndReturnToThePauseScreen) {
  EXPECT_TRUE(settings.SoundOn());
  EXPECT_TRUE(settings.MusicOn());
  EXPECT_TRUE(settings.VibrationOn());
  Start();
  pause.Pause();
  app.TapCanvas(app.scene().Find("PauseSettingsButton")->GetComponent<vx::Button>()->rect().center());
  ASSERT_TRUE(settings.IsOpen());
  EXPECT_FALSE(Shown(pause.PausePanel));
  app.TapCanvas(app.scene().Find("SoundToggle")->GetComponent<vx::Button>()->rect().center());
  app.TapCanvas(app.scene().Find("MusicToggle")->GetComponent<vx::Button>()->rect().center());
  app.TapCanvas(app.scene().Find("VibrationToggle")->GetComponent<vx::Button>()->rect().center());
  EXPECT_EQ(app.prefs().GetString(Settings::kSoundKey), "False");
  EXPECT_EQ(app.prefs().GetString(Settings::kMusicKey), "False");
  EXPECT_EQ(settings.musicText->text, "OFF");
  EXPECT_EQ(app.prefs().GetString(Settings::kVibrationKey), "False");
  EXPECT_EQ(settings.soundText->text, "OFF");
  EXPECT_EQ(settings.soundSwitch->color, Settings::kOff);
  app.TapCanvas(app.scene().Find("SettingsCloseButton")->GetComponent<vx::Button>()->rect().center());
  EXPECT_TRUE(Shown(pause.PausePanel)) << "back where it was opened from";
  EXPECT_TRUE(pause.paused());
}

TEST_F(PauseAndSettings, TheCounterOverTheCrowdFollowsItsSize) {
  auto* label = app.scene().Find("CrowdCounter")->GetComponent<vx::Label3D>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "") << "hidden on the home screen";
  Start();
  app.Frame();
  // The expected text comes from the live list, read after the frame, so the test holds whatever
  // size the crowd starts with.
  EXPECT_EQ(label->text, std::to_string(gm.playerManager->controlledPlayersList.size()));
  const vx::Vec3 at = label->transform().position();
  EXPECT_NEAR(at.x, gm.playerManager->playersCenterPoint.x, 1e-4f);
  EXPECT_GT(at.y, 2.f);
  // A second size shows that the label is refreshed during the run and not just set at its start.
  gm.playerManager->SpawnPlayers(9);
  app.Frame();
  EXPECT_EQ(label->text, std::to_string(gm.playerManager->controlledPlayersList.size()));
}

TEST_F(PauseAndSettings, FeedbackFollowsTheGameAndTheSettings) {
  feedback.audio = &audio;
  RecordingHaptics haptics;
  app.SetHaptics(nullptr);  // the default does nothing and must not crash
  // Assigned after SetHaptics, so the recorder is what feedback holds from here on, whatever that
  // call left in place.
  feedback.haptics = &haptics;
  Start();
  app.RunFor(1.5);
  EXPECT_GT(audio.Count(Cue::Shot), 0) << "the runners fire";
  EXPECT_EQ(audio.Count(Cue::Tap), 0) << "the start press landed on the road, not a button";
  app.TapCanvas(pause.pauseButton->rect().center());
  EXPECT_EQ(audio.Count(Cue::Tap), 1);
  app.TapCanvas({100.f, 200.f});  // the pause screen's dim backdrop: no button there
  EXPECT_EQ(audio.Count(Cue::Tap), 1);
  pause.Resume();
  LoseLevel();
  app.Frame();
  EXPECT_EQ(audio.Count(Cue::Lose), 1);
  // Exactly one buzz so far means that the start, the shots and the pause tap did not vibrate; the
  // loss did.
  EXPECT_EQ(haptics.buzzes.size(), 1u);
  settings.SetSoundOn(false);
  settings.SetVibrationOn(false);
  // Only the sounds are cleared. The buzz list keeps its one entry, so the last check expects 1
  // again, not 0.
  audio.played.clear();
  // Back to the home screen, since Start needs a press that begins a level.
  gm.ResetScene();
  Start();
  app.RunFor(1.0);
  LoseLevel();
  app.Frame();
  EXPECT_TRUE(audio.played.empty()) << "sound off means silence";
  EXPECT_EQ(haptics.buzzes.size(), 1u);
}

// Clips are made when a sound can be heard: a silent output (the headless tools) never asks.
int clipsAsked = 0;
// Replaces feedback's clip source but hands back the very clip the bank holds, so playback is
// unchanged and only the requests are counted. The tally is shared at namespace scope, so a test
// resets it before use.
const vx::SoundClip& CountedClip(Cue cue) {
  ++clipsAsked;
  return assets::CueClip(cue);
}

TEST_F(PauseAndSettings, ClipsAreAskedForOnlyWhenASoundCanBeHeard) {
  vx::SilentAudio silent;
  feedback.clipOf = &CountedClip;
  feedback.audio = &silent;
  clipsAsked = 0;
  Start();
  app.RunFor(1.0);
  EXPECT_EQ(clipsAsked, 0);
  feedback.audio = &audio;
  app.RunFor(1.0);
  EXPECT_GT(clipsAsked, 0);
  // One request for each clip played: the recorder joined only for the second half, when both
  // tallies still stood at zero.
  EXPECT_EQ(static_cast<std::size_t>(clipsAsked), audio.played.size());
}

// Visits the cues by number, and the trace names the one that failed.
TEST(SoundBank, EveryCueIsAShortAudibleClipThatEndsInSilence) {
  for (int i = 0; i < kCueCount; ++i) {
    SCOPED_TRACE(i);
    const vx::SoundClip& c = assets::CueClip(static_cast<Cue>(i));
    // Fatal on purpose: reading the last sample below is undefined for an empty clip.
    ASSERT_GT(c.samples.size(), 100u);
    EXPECT_LE(c.Seconds(), 1.0);
    int peak = 0;
    // The cast gives std::max two ints and makes the peak count both directions: a sample of -5000
    // raises it to 5000.
    for (auto s : c.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 3000) << "loud enough to hear";
    EXPECT_LT(std::abs(static_cast<int>(c.samples.back())), 200) << "a clip that stops mid-wave clicks";
  }
}

}  // namespace
}  // namespace vexa
