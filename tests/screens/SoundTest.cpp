// The music, the hit sounds of a big crowd and the short buzzes, heard through recording
// outputs installed the way a backend installs its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "RecordingOutputs.h"
#include "ScreensTestSupport.h"
#include "assets/sound/MusicTrack.h"
#include "platform/ui/Canvas.h"
#include "screens/Feedback.h"
#include "screens/Music.h"
#include "screens/PauseMenu.h"
#include "screens/Settings.h"
#include "track_objects/Counter.h"
#include "track_objects/CounterPlane.h"

namespace vexa {
namespace {

using testing::RecordingAudio;
using testing::RecordingHaptics;

// Runs the game with recording outputs installed in the app itself, so music, effects and buzzes
// pass through the same route as on a real device. The app owns the recorders, and the fixture
// keeps plain pointers to read what arrived. Tests change the state by taps, settings or direct
// calls, then run frames before looking, because the outputs are told of changes as frames go by.
// Music is judged by the looping clip and its gain, effects by counts, buzzes by their length. The
// last test examines the music samples without a game.
class Sound : public ::testing::Test, public testing::Game {
 protected:
  // Each raw pointer is taken before the move, which leaves the unique_ptr empty. The body runs
  // after the member initialisers, so their nullptr does not overwrite these values.
  Sound() {
    auto a = std::make_unique<RecordingAudio>();
    audio = a.get();
    app.SetAudio(std::move(a));
    auto h = std::make_unique<RecordingHaptics>();
    haptics = h.get();
    app.SetHaptics(std::move(h));
  }
  vx::GameObject& screens = app.canvas().gameObject();
  Settings& settings = *screens.GetComponent<Settings>();
  Music& music = *screens.GetComponent<Music>();
  PauseMenu& pause = *screens.GetComponent<PauseMenu>();
  RecordingAudio* audio = nullptr;
  RecordingHaptics* haptics = nullptr;

  void Start() {
    app.TapCanvas({540.f, 200.f});
    ASSERT_EQ(gm.status, GameStatus::Playing);
  }
  // The null check returns before the button is used, and the press goes through the canvas like a
  // player's.
  void TapButton(const vx::Button* b) {
    ASSERT_NE(b, nullptr);
    app.TapCanvas(b->rect().center());
  }
  // Matches the exact length: buzzes of 25, 25 and 250 give 2 for 25 and 1 for 250.
  int Buzzes(int milliseconds) const {
    return static_cast<int>(std::count(haptics->buzzes.begin(), haptics->buzzes.end(), milliseconds));
  }
};

// Waits in real time, because scene time stands still behind the pause screen. Each second leaves
// room for the gain to finish its glide before it is compared with a fixed level.
TEST_F(Sound, TheMusicLoopsOnHomeAndInARunIsSofterAfterAndObeysTheSwitches) {
  app.RunForRealtime(1.0);
  EXPECT_EQ(audio->looping, &assets::MusicTrack()) << "the home screen has music";
  EXPECT_FLOAT_EQ(audio->loopGain, Music::kLoud);
  Start();
  app.RunForRealtime(1.0);
  EXPECT_FLOAT_EQ(audio->loopGain, Music::kLoud) << "the run keeps it";
  app.TapCanvas(pause.pauseButton->rect().center());
  app.RunForRealtime(1.0);
  EXPECT_FLOAT_EQ(audio->loopGain, Music::kSoft) << "quieter behind the pause screen";
  pause.Resume();
  app.RunForRealtime(1.0);
  EXPECT_FLOAT_EQ(audio->loopGain, Music::kLoud);
  LoseLevel();
  app.Frame();
  // After a single frame the gain must still be on its way, so a jump straight to the soft level
  // fails here.
  EXPECT_GT(audio->loopGain, Music::kSoft) << "it glides down, no jump";
  app.RunForRealtime(1.0);
  EXPECT_FLOAT_EQ(audio->loopGain, Music::kSoft) << "softer on the game-over screen";

  settings.SetMusicOn(false);
  app.Frame();
  EXPECT_EQ(audio->looping, nullptr) << "music off stops it at once";
  // The list is never cleared, so later effects show as growth beyond this size.
  const std::size_t effects = audio->played.size();
  gm.ResetScene();
  Start();
  app.RunFor(1.0);
  EXPECT_GT(audio->played.size(), effects) << "the effects go on without the music";
  EXPECT_EQ(audio->looping, nullptr);

  settings.SetMusicOn(true);
  app.RunForRealtime(1.0);
  EXPECT_EQ(audio->looping, &assets::MusicTrack());
  settings.SetSoundOn(false);
  app.Frame();
  EXPECT_EQ(audio->looping, nullptr) << "sound off silences the music too";
}

TEST_F(Sound, TheAppInTheBackgroundHoldsTheOutput) {
  app.scene().NotifyPause(true);
  EXPECT_TRUE(audio->held);
  app.scene().NotifyPause(false);
  EXPECT_FALSE(audio->held);
}

TEST_F(Sound, NothingThatCannotBeHeardMakesTheTrack) {
  int made = 0;
  // The explicit reference return type matters: without it the lambda would return a copy, and the
  // address compared at the end would not be the track's own.
  music.track = [&made]() -> const vx::SoundClip& {
    ++made;
    return assets::MusicTrack();
  };
  audio->audible = false;  // a browser before its first touch, or no device
  app.RunForRealtime(1.0);
  EXPECT_EQ(made, 0);
  // Not even a call with a null clip may reach an output that cannot be heard.
  EXPECT_EQ(audio->loopCalls, 0);
  audio->audible = true;
  app.Frame();
  EXPECT_GT(made, 0) << "the first frame that can be heard starts the music";
  EXPECT_EQ(audio->looping, &assets::MusicTrack());
}

TEST_F(Sound, AHundredRunnersFiringAtTargetsRattleWithinTheHitLimit) {
  SetLevel(1);
  Start();
  gm.playerManager->SpawnPlayers(99);  // as a big gate would
  // The game's tally is a running total, so the hits of this window are a difference.
  const std::uint64_t landedBefore = gm.playerManager->shotsLanded;
  // When each hit sound started, in real seconds.
  std::vector<double> heard;
  // The window uses real seconds, as the limit is about what the ear hears, whatever the game's
  // time scale.
  const double end = app.scene().clock().RealSeconds() + 3.0;
  while (app.scene().clock().RealSeconds() < end) {
    const int before = audio->Count(Cue::TargetHit);
    app.Frame();
    if (audio->Count(Cue::TargetHit) > before) heard.push_back(app.scene().clock().RealSeconds());
  }
  const std::uint64_t landed = gm.playerManager->shotsLanded - landedBefore;
  // Several entries are needed, or the loop over the gaps below would have nothing to check.
  ASSERT_GT(heard.size(), 3u) << "shots striking targets are heard";
  // With 12 sounds heard, more than 120 shots must have landed, which shows that the limit was
  // really at work.
  EXPECT_GT(landed, 10u * heard.size()) << "far more shots landed than were heard";
  // At most about a dozen a second, however many strike at once.
  for (std::size_t i = 1; i < heard.size(); ++i) EXPECT_GE(heard[i] - heard[i - 1], 1.0 / 13.0) << i;
}

TEST_F(Sound, AGoodGateAndAPurchaseBuzzShortlyAndTheBadNewsLonger) {
  lm.SetGemCount(100000);
  gm.ResetScene();
  TapButton(pm.powerButton);
  EXPECT_EQ(Buzzes(25), 1) << "an upgrade bought";
  EXPECT_EQ(audio->Count(Cue::Purchase), 1);
  lm.SetPurpleBoxCount(1000);
  pm.OpenShopPanel();
  app.Frame();
  // The same button is tapped twice: the first tap buys, the second only wears, so the count stays
  // at 2.
  TapButton(pm.charButtonsList[6]);
  EXPECT_EQ(Buzzes(25), 2) << "a costume bought";
  TapButton(pm.charButtonsList[6]);
  EXPECT_EQ(Buzzes(25), 2) << "wearing an owned costume buys nothing";
  pm.OpenHomePanel();

  // Level 2's first gate, doubled on the side away from the opening bin.
  SetLevel(2);
  gm.playerManager->SpawnPlayers(5);
  Start();
  const float binX = app.scene().Find("Bin")->transform().position().x;
  // A bin at positive x sends the crowd to -2.9 and the doubling to the left plane; otherwise both
  // go right.
  gm.playerManager->playersCenterPoint.x = binX > 0.f ? -2.9f : 2.9f;
  Counter* gate = app.scene().Find("Counter")->GetComponent<Counter>();
  (binX > 0.f ? gate->leftPlane : gate->rightPlane)->Init(CountOperation::Multiplication, 2);
  // Eight seconds of scene time bound the wait, so a crowd that misses the gate fails the test
  // instead of hanging it.
  const double end = app.scene().time().time + 8.0;
  while (gate->isActive && app.scene().time().time < end) app.Frame();
  ASSERT_FALSE(gate->isActive) << "the crowd never reached the gate";
  // The third short buzz, after the upgrade and the costume.
  EXPECT_EQ(Buzzes(25), 3) << "a good gate";
  LoseLevel();
  app.Frame();
  EXPECT_EQ(haptics->buzzes.back(), 250) << "a loss still buzzes long";
}

// The peak must fall between two bounds: above 8000 to be heard, below 32000 to stay clear of the
// sample limit.
TEST(MusicTrack, LoopsWithoutASeamAndIsLoudEnough) {
  const vx::SoundClip& t = assets::MusicTrack();
  EXPECT_NEAR(t.Seconds(), 8.0, 1e-3);
  int peak = 0;
  for (auto s : t.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_GT(peak, 8000);
  EXPECT_LT(peak, 32000) << "clipped";
  // The last sample runs into the first: both near silence, so the loop never clicks.
  EXPECT_LT(std::abs(static_cast<int>(t.samples.front())), 300);
  EXPECT_LT(std::abs(static_cast<int>(t.samples.back())), 300);
}

}  // namespace
}  // namespace vexa
