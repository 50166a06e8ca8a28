// Every ad offer end to end on the local ad network, through the real input path: the widgets
// are pressed where they are drawn and the ad's close button when it appears.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <unistd.h>

#include "assets/sound/MusicTrack.h"
#include "automation/bot/Bot.h"
#include "automation/bot/Pilot.h"
#include "automation/bot/Session.h"
#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/render/scene/Font.h"
#include "platform/services/AdOverlay.h"
#include "platform/services/Analytics.h"
#include "platform/services/Services.h"
#include "platform/storage/PrefStore.h"
#include "platform/ui/Canvas.h"
#include "progression/LevelManager.h"
#include "screens/Music.h"
#include "screens/PanelManager.h"
#include "screens/RecordingOutputs.h"
#include "services/AdManager.h"
#include "services/RateManager.h"

namespace vexa {
namespace {

// Plays complete game sessions against the local ad network and checks what an ad pays, when it
// may appear and how the game carries on afterwards. The fixture collects log lines, Start builds
// a session with chosen network settings, and helpers such as Press and WatchToTheEnd wait for a
// widget before acting, so a test reads as a player's sequence. Start, or a session built by hand,
// must come before the accessors, which reach through the current session; a later Start replaces
// it and whatever was borrowed from it. The last test leaves the game out and checks the review
// service with a data folder.
bool Shown(const vx::Widget* w) { return w && w->activeInHierarchy(); }

class AdFlow : public ::testing::Test {
 protected:
  AdFlow() {
    previous_ = vx::SetLogSink([this](std::string_view l) { log.emplace_back(l); });
  }
  // The session is declared before log and would outlive it, so it is ended here by hand, while
  // the sink and the vector it fills still exist.
  ~AdFlow() override {
    s.reset();
    vx::SetLogSink(previous_);
  }

  // A fresh game on the network with these settings over quick loads and short videos.
  void Start(const std::string& settings = "", int level = 1) {
    std::string err;
    GameOptions o;
    o.ads = vx::AdSettings::Parse("loadSeconds=0.5,videoSeconds=2," + settings, vx::AdSettings{}, &err);
    ASSERT_TRUE(o.ads) << err;
    s.reset();  // one game at a time: the managers are single
    s = std::make_unique<bot::Session>(o);
    if (level != 1) SetLevel(level);
    // Loads take 0.5 s, so after this second a test finds its ads ready unless the settings make
    // them fail.
    s->Step(1.0);  // the network starts and loads
  }
  GameManager& gm() { return s->game(); }
  LevelManager& lm() { return *gm().levelManager; }
  PanelManager& pm() { return *gm().panelManager; }
  AdManager& ads() { return *gm().adManager; }
  vx::AdNetwork& net() { return *s->app().services().ads; }
  // Storing the level does not rebuild the scene; the reset does, and the frame lets it settle
  // before a test looks at it.
  void SetLevel(int level) {
    lm().SetCurrentGameLevel(level);
    gm().ResetScene();
    s->Frame();
  }
  // The overlay object exists just while a full-screen ad is up, so finding it is the test for
  // one. The banner is a separate object.
  bool AdOnScreen() { return s->scene().Find("AdOverlay") != nullptr; }
  // Returns false when the time runs out instead of failing, so callers wrap it in a check.
  bool WaitFor(const std::function<bool()>& done, double seconds = 30.0) { return s->RunUntil(done, seconds); }
  // A fatal check in a helper like this one returns from the helper alone; the calling test goes
  // on with its next line.
  void Press(const std::string& widget) {
    ASSERT_TRUE(WaitFor([&] { return s->FindButton(widget) != nullptr; })) << widget << " never came up";
    // PressWidget answers with an empty string on success and otherwise with the reason, which the
    // failed check then prints.
    ASSERT_EQ(s->PressWidget(widget), "");
  }
  // The player watches the showing ad until its close button appears and presses it.
  void WatchToTheEnd() {
    ASSERT_TRUE(WaitFor([&] { return AdOnScreen(); }, 2.0)) << "no ad came up";
    EXPECT_EQ(s->FindButton(vx::AdOverlay::kCloseButton), nullptr) << "no way out before the countdown ends";
    Press(vx::AdOverlay::kCloseButton);
    // The reward is handed to the main thread, so a frame must run before a test reads what was
    // paid.
    s->Frame();
  }
  // Ends a level the short way, then takes the plain tally on the game-over screen.
  void EndAndContinue(bool win) {
    gm().Play();
    if (win) {
      gm().Win();
    } else {
      gm().playerManager->ClearPlayers();
      gm().Lose();
    }
    // Press waits for the button, which covers a won level where the tripled offer stands alone at
    // first and the plain button follows later.
    Press(pm().takeGemButton->gameObject().name);
  }
  // Plays the stored level with the steering bot through the pointer, to the game-over screen.
  void PlayLevel() {
    auto steer = bot::MakeBot("steer");
    bot::Pilot pilot(*s, *steer);
    // Looks for a free spot on the road and presses it, for at most 30 frames; the loop ends as
    // soon as the level starts.
    for (int i = 0; i < 30 && gm().status == GameStatus::Waiting; ++i) {
      if (auto p = s->RoadPressPoint()) s->Press(*p);
      s->Frame();
    }
    ASSERT_EQ(gm().status, GameStatus::Playing);
    // Runs until the level ends either way. Callers that need a win check the status themselves.
    while (gm().status == GameStatus::Playing) {
      pilot.SteerFrame();
      s->Frame();
    }
    // The pointer is still held from steering; letting go and running a frame keeps that press
    // from carrying into the game-over screen.
    s->Release();
    s->Frame();
  }
  // Counts whole lines that match exactly, including trailing spaces such as the one in "Banner Ad
  // Loaded. ".
  int Count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }

  std::unique_ptr<bot::Session> s;
  std::vector<std::string> log;
  vx::LogSink previous_;
};

TEST_F(AdFlow, StartUpHandsTheNetworksCompletionToTheMainThread) {
  // Frames run on the thread of the test, so its id stands for the game's main thread.
  const std::thread::id main = std::this_thread::get_id();
  std::vector<std::pair<std::string, bool>> lines;
  // Takes the place of the fixture's sink and notes for each line whether it was written on the
  // main thread; log gets nothing meanwhile.
  vx::SetLogSink([&](std::string_view l) { lines.emplace_back(std::string(l), std::this_thread::get_id() == main); });
  Start();
  Press("EarnPurpleBoxButton");
  WatchToTheEnd();
  // This sink refers to locals of the test, while the session lives on until the fixture's
  // destructor, so the fixture's own sink must be back before the test returns.
  vx::SetLogSink([this](std::string_view l) { log.emplace_back(l); });
  // Gives one flag per occurrence, so comparing with {true, true} checks the number of lines and
  // their thread at once.
  auto where = [&](const std::string& line) {
    std::vector<bool> on;
    for (const auto& [l, m] : lines)
      if (l == line) on.push_back(m);
    return on;
  };
  EXPECT_EQ(where("Adapter: LocalAdNetwork is initialized."), (std::vector<bool>{true, true})) << "twice, on the main thread";
  EXPECT_EQ(where("Banner requested"), std::vector<bool>{true});
  EXPECT_EQ(where("Banner Ad Loaded. "), std::vector<bool>{true});
  EXPECT_EQ(where("HandleRewardBasedVideoRewarded"), std::vector<bool>{false}) << "written where the event came";
}

TEST_F(AdFlow, WithAdsSwitchedOffOnlyRewardedVideosLoad) {
  // The process id keeps parallel runs apart, and the removal clears what an earlier run with the
  // same id left.
  const auto dir = std::filesystem::temp_directory_path() / ("vexa-adsoff-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  {
    // The inner scope closes this store before the game opens the same folder, and Save puts the
    // flag on disk for it to find.
    vx::PrefStore prefs(dir);
    prefs.SetString("adsDisabled", "True");
    prefs.Save();
  }
  s.reset();
  // Built by hand because Start has no way to pass a data folder.
  GameOptions o;
  o.dataDir = dir;
  o.ads = vx::AdSettings::Parse("loadSeconds=0.5", vx::AdSettings{}, nullptr);
  s = std::make_unique<bot::Session>(o);
  s->Step(2.0);
  EXPECT_EQ(s->Ads()["banner"], "none");
  EXPECT_EQ(s->Ads()["interstitial"], "none");
  EXPECT_EQ(s->Ads()["rewarded"], "loaded");
  EXPECT_TRUE(Shown(pm().earnPurpleBoxButton));
  // The session goes first so that nothing still uses the folder when it is deleted.
  s.reset();
  std::filesystem::remove_all(dir);
}

TEST_F(AdFlow, TripledGemsOnlyForAVideoWatchedToTheEnd) {
  struct Case {
    const char* what;
    const char* settings;
    bool watch;  // else the player closes it early
    // A 1 also means that the reward did not come, so the player has to take the plain button
    // afterwards.
    int multiplier;
  };
  const Case cases[] = {
      {"watched", "", true, 3},
      {"closed early", "", false, 1},
      {"reward withheld", "withholdReward=1", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.settings, 3);
    PlayLevel();
    ASSERT_EQ(gm().status, GameStatus::Win);
    // A sizeable tally keeps the outcomes apart after truncation: 12.5 pays 12 plain and 37
    // tripled, but 0.2 would pay 0 both ways.
    ASSERT_GT(lm().CollectedGemCount, 10.f);
    ASSERT_TRUE(WaitFor([&] { return Shown(pm().GameOverPanel ? pm().take3GemButton : nullptr); }, 5.0));
    EXPECT_FALSE(Shown(pm().takeGemButton)) << "the tripled offer comes alone at first";
    // Both values are read before the press, because a paid reward banks the gems and moves on to
    // the next level.
    const int before = lm().GemCount();
    const float tally = lm().CollectedGemCount;
    Press("Take3GemButton");
    if (c.watch) {
      WatchToTheEnd();
    } else {
      ASSERT_TRUE(WaitFor([&] { return AdOnScreen(); }, 1.0));
      // One second into a two-second video, so the close below comes before its end.
      s->Step(1.0);
      ASSERT_EQ(s->FinishAd(false), "");
    }
    if (c.multiplier == 1) {
      EXPECT_EQ(gm().status, GameStatus::Win) << "still on the game-over screen";
      ASSERT_TRUE(WaitFor([&] { return !Shown(pm().take3GemButton); }, 2.0)) << "no video loaded, no offer";
      Press("TakeGemButton");
    }
    s->Frame();
    // The multiplication comes before the cut to a whole number: 12.5 tripled is 37.5 and pays 37,
    // not 36.
    EXPECT_EQ(lm().GemCount(), before + static_cast<int>(tally * static_cast<float>(c.multiplier)));
    EXPECT_EQ(lm().CurrentGameLevel(), 4);
    EXPECT_EQ(gm().status, GameStatus::Waiting) << "no interstitial right after a reward";
  }
}

TEST_F(AdFlow, TheBotTakesTheTripledOfferUnlessToldNotTo) {
  for (bool take : {true, false}) {
    SCOPED_TRACE(take ? "takes" : "refuses");
    Start("", 3);
    auto steer = bot::MakeBot("steer");
    bot::Pilot pilot(*s, *steer);
    // Both runs play level 3 with the same kind of bot; this switch alone differs, so it must
    // account for the difference in what is banked.
    pilot.takeOffers = take;
    const bot::LevelReport r = pilot.PlayLevel();
    ASSERT_EQ(r.error, "");
    ASSERT_TRUE(r.won);
    EXPECT_EQ(r.tookTripled, take);
    EXPECT_EQ(r.gemsBanked, static_cast<int>(r.gems * (take ? 3.f : 1.f)));
  }
}

TEST_F(AdFlow, PurpleBoxesForAWatchedVideo) {
  Start();
  EXPECT_EQ(s->Ads()["rewarded"], "loaded");
  Press("EarnPurpleBoxButton");
  s->Frame();
  EXPECT_EQ(s->Ads()["showing"], "rewarded");
  // The same ad seen from two sides: "showing" names the kind on screen, while the kind's own
  // entry gives its state.
  EXPECT_EQ(s->Ads()["rewarded"], "showing");
  WatchToTheEnd();
  EXPECT_EQ(lm().PurpleBoxCount(), 100);
  EXPECT_EQ(gm().status, GameStatus::Waiting);
  EXPECT_TRUE(Shown(pm().HomePanel->GetComponent<vx::Widget>()));
  // The used video is replaced 10 s later; until then the button is gone.
  s->Step(1.5);
  EXPECT_FALSE(Shown(pm().earnPurpleBoxButton));
  // With 1.5 s already gone, the 10 s pause and the 0.5 s load end about 9 s from here, inside the
  // limit.
  EXPECT_TRUE(WaitFor([&] { return Shown(pm().earnPurpleBoxButton); }, 12.0));
  // What was shown is in the analytics log.
  int shown = 0;
  // The event name is tested first, so the fields are looked up on ad events alone; at() throws on
  // an event without them.
  for (const auto& [name, f] : s->app().analytics().otherEvents())
    if (name == "ad" && f.at("what") == "shown" && f.at("kind") == "rewarded") ++shown;
  EXPECT_EQ(shown, 1);
}

TEST_F(AdFlow, AVideoThatFailsToShowPaysNothingAndIsReplaced) {
  Start("failShow=1");
  Press("EarnPurpleBoxButton");
  s->Step(1.5);
  EXPECT_FALSE(AdOnScreen());
  EXPECT_EQ(lm().PurpleBoxCount(), 0);
  EXPECT_FALSE(Shown(pm().earnPurpleBoxButton)) << "used up";
  // Zero stands for no purpose. Were the old purpose kept, a stray reward event could still pay
  // for a video that was not seen.
  EXPECT_EQ(ads().activeIncentivizedType, static_cast<IncentivizedType>(0));
  EXPECT_TRUE(WaitFor([&] { return Shown(pm().earnPurpleBoxButton); }, 12.0)) << "requested again";
}

TEST_F(AdFlow, FreeUpgradesForAWatchedVideo) {
  struct Case {
    const char* button;
    // The starting levels decide which upgrade is offered free: power 1 against health 2 offers
    // power, while 2 against 2 offers health.
    int power, health;
    bool power_;
  };
  for (const Case& c : {Case{"PowerButton", 1, 2, true}, Case{"HealthButton", 2, 2, false}}) {
    SCOPED_TRACE(c.button);
    Start("", 3);
    lm().SetPowerLevel(c.power);
    lm().SetHealthLevel(c.health);
    lm().SetGemCount(0);
    EndAndContinue(true);  // leaving the game-over screen refreshes the upgrade buttons
    ASSERT_EQ(lm().CurrentGameLevel(), 4);
    // Winning has just paid some gems, so this confirms that the balance is still too small to buy
    // the health upgrade.
    ASSERT_LT(lm().GemCount(), LevelManager::RoundedPrice(lm().HealthLevelCost()));
    vx::Image* badge = c.power_ ? pm().powerButtonInnerFreeImage : pm().healthButtonInnerFreeImage;
    vx::Image* other = c.power_ ? pm().healthButtonInnerFreeImage : pm().powerButtonInnerFreeImage;
    ASSERT_TRUE(WaitFor([&] { return Shown(badge); }, 3.0)) << "the badge comes with the loaded video";
    EXPECT_FALSE(Shown(other));
    // Read after the win, so the later comparison covers the upgrade alone.
    const int gems = lm().GemCount();
    Press(c.button);
    WatchToTheEnd();
    // Just the offered upgrade rises by one: power 1 and health 2 become 2 and 2, while 2 and 2
    // become 2 and 3.
    EXPECT_EQ(lm().PowerLevel(), c.power + (c.power_ ? 1 : 0));
    EXPECT_EQ(lm().HealthLevel(), c.health + (c.power_ ? 0 : 1));
    EXPECT_EQ(lm().GemCount(), gems) << "free";
    EXPECT_FALSE(Shown(badge)) << "the video is used up";
  }
}

TEST_F(AdFlow, TheMusicIsLoweredUnderAnAdAndComesBackAfter) {
  struct Case {
    const char* what;
    int level;
    bool won;  // the ad is offered on the game-over screen of a won level
    const char* button;
    bool watch;  // else the player closes it early
    float before, after;
  };
  // The last two rows start on the same screen but end differently: closing early stays on game
  // over at the soft gain, while the reward leads to the next level and the loud one.
  const Case cases[] = {
      {"a video for purple boxes", 1, false, "EarnPurpleBoxButton", true, Music::kLoud, Music::kLoud},
      {"the tripled gems, closed early", 3, true, "Take3GemButton", false, Music::kSoft, Music::kSoft},
      {"the tripled gems, then the next level", 3, true, "Take3GemButton", true, Music::kSoft, Music::kLoud},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start("", c.level);
    auto recording = std::make_unique<testing::RecordingAudio>();
    // The reference is taken before ownership moves to the app. It stays good until the next Start
    // replaces the session.
    const testing::RecordingAudio& audio = *recording;
    s->app().SetAudio(std::move(recording));
    if (c.won) {
      PlayLevel();
      ASSERT_EQ(gm().status, GameStatus::Win);
      ASSERT_TRUE(WaitFor([&] { return Shown(pm().take3GemButton); }, 5.0));
    }
    s->app().RunForRealtime(1.0);
    ASSERT_EQ(audio.looping, &assets::MusicTrack());
    EXPECT_FLOAT_EQ(audio.loopGain, c.before);
    Press(c.button);
    s->app().RunForRealtime(1.0);  // the video runs for 2 s
    // Guards the reading below: the gain under an ad means something just while the ad is still
    // up.
    ASSERT_TRUE(AdOnScreen());
    EXPECT_EQ(audio.looping, &assets::MusicTrack()) << "lowered, not stopped";
    EXPECT_FLOAT_EQ(audio.loopGain, Music::kUnderAd);
    if (c.watch)
      WatchToTheEnd();
    else
      ASSERT_EQ(s->FinishAd(false), "");
    ASSERT_FALSE(AdOnScreen());
    s->app().RunForRealtime(1.0);
    EXPECT_FLOAT_EQ(audio.loopGain, c.after) << "back to what the screen plays at";
  }
}

TEST_F(AdFlow, InterstitialsFollowThePacingAfterWinsAndLosses) {
  Start("", 3);
  auto interstitialShown = [&] {
    // The overlay also carries rewarded videos, so the kind has to be compared as well.
    const bool up = AdOnScreen() && s->Ads()["showing"] == "interstitial";
    return up;
  };
  // A fresh install has no stored time: no interstitial however long it runs.
  s->app().RunForRealtime(50.0);
  // Fifty seconds is beyond the 41 s pacing, so it is the missing stored time that holds the
  // interstitial back here, not the wait.
  EndAndContinue(true);
  EXPECT_FALSE(interstitialShown());
  EXPECT_EQ(gm().status, GameStatus::Waiting);
  // A paid video stores the time; the next 41 s bring none.
  Press("EarnPurpleBoxButton");
  WatchToTheEnd();
  EndAndContinue(true);  // level 4 won
  EXPECT_FALSE(interstitialShown());
  // One second more than the pacing asks for, counted from the reward that stored the time.
  s->app().RunForRealtime(42.0);
  EndAndContinue(true);  // level 5 won, 42 s later
  ASSERT_TRUE(interstitialShown());
  EXPECT_EQ(gm().status, GameStatus::Win) << "the reset waits for the close";
  WatchToTheEnd();
  EXPECT_TRUE(Count("HandleOnInterstitialAdClosed") == 1);
  // Closing does not reset the scene at once: the status is still Win a frame later and reaches
  // Waiting within the next 0.6 s.
  EXPECT_EQ(gm().status, GameStatus::Win);
  s->Step(0.6);
  EXPECT_EQ(gm().status, GameStatus::Waiting);
  EXPECT_EQ(lm().CurrentGameLevel(), 6);
  // Losses: from rc_fal + 5 = level 8 on, and again 41 s after the last one.
  SetLevel(8);
  // Level 8 is high enough for a loss interstitial, so the refusal comes from the time alone.
  EndAndContinue(false);
  EXPECT_FALSE(interstitialShown()) << "too soon after the last";
  // With the time condition met, the refusal at level 7 can come from the level alone. Nothing is
  // shown there, so no new time is stored and level 8 needs no further wait.
  s->app().RunForRealtime(42.0);
  SetLevel(7);
  EndAndContinue(false);
  EXPECT_FALSE(interstitialShown()) << "level 7 is below the loss threshold";
  SetLevel(8);
  EndAndContinue(false);
  EXPECT_TRUE(interstitialShown());
  WatchToTheEnd();
  s->Step(0.6);
  EXPECT_EQ(gm().status, GameStatus::Waiting);
  EXPECT_EQ(lm().CurrentGameLevel(), 8) << "a loss keeps the level";
}

TEST_F(AdFlow, AnInterstitialThatFailsToShowOrNeverReportsClosedStillGoesOn) {
  struct Case {
    const char* settings;
    // A failed show is reported and goes on almost at once; a lost close report has to be waited
    // out, hence the longer limit.
    double within;  // real seconds after the last press
    const char* warning;
  };
  const Case cases[] = {
      {"failShow=1", 1.0, "Ads: the interstitial failed to show (show failed); going on"},
      {"loseClosed=1", 7.0, "Ads: the interstitial never reported closed; going on"},
  };
  for (const Case& c : cases) {
    const char* settings = c.settings;
    SCOPED_TRACE(settings);
    Start(settings, 5);
    // The fixture's log spans both sessions, while the counts below are meant per case.
    log.clear();
    // A fresh install has no stored time and would show nothing; 60 s ago is past the 41 s pacing,
    // so the win asks for an interstitial straight away.
    ads().SetLastInterstitialShowTime(s->scene().clock().UtcNow() - std::chrono::seconds(60));
    EndAndContinue(true);
    EXPECT_EQ(gm().status, GameStatus::Win);
    // With failShow no ad comes up, so there is nothing to watch in that case.
    if (std::string(settings) == "loseClosed=1") WatchToTheEnd();
    // Taken after the last press, so the time spent watching does not count against the limit.
    const double from = s->scene().clock().RealSeconds();
    EXPECT_TRUE(WaitFor([&] { return gm().status == GameStatus::Waiting; }, 10.0)) << "the player is not left stuck";
    EXPECT_LE(s->scene().clock().RealSeconds() - from, c.within);
    EXPECT_EQ(Count(c.warning), 1);
    EXPECT_EQ(lm().CurrentGameLevel(), 6);
    EXPECT_TRUE(Shown(pm().HomePanel->GetComponent<vx::Widget>()));
    EXPECT_EQ(s->app().services().review->requests(), 1) << "the review waited for the interstitial to be over";
    EXPECT_EQ(Count("request review"), 1);
  }
}

TEST_F(AdFlow, OneShownVideoPaysOnce) {
  Start();
  Press("EarnPurpleBoxButton");
  WatchToTheEnd();
  ASSERT_EQ(lm().PurpleBoxCount(), 100);
  // The same reward reported again, late: the purpose went with the payout.
  ads().HandleRewardBasedVideoRewarded();
  // A payout would be queued for the main thread; without this frame the count would still read
  // 100 even if a second one were pending.
  s->Frame();
  EXPECT_EQ(lm().PurpleBoxCount(), 100);
  // A request that shows nothing (the video is not back yet) sets no purpose for a stray event.
  ASSERT_FALSE(ads().IsIncentivizedAdAvailable());
  ads().PlayIncentivizedAd(IncentivizedType::UpgradeHealth);
  ads().HandleRewardBasedVideoRewarded();
  s->Frame();
  EXPECT_EQ(lm().HealthLevel(), 1);
  EXPECT_EQ(lm().PurpleBoxCount(), 100);
}

TEST_F(AdFlow, WithNoFillNoOfferIsEverDrawn) {
  Start("fill=0");
  // With no gems the upgrades cannot be bought, the situation in which a free badge would be
  // offered if a video were loaded.
  lm().SetGemCount(0);
  SetLevel(4);
  int offers = 0;
  // Runs after each frame, also inside the waits below, so an offer that flashes up for a single
  // frame is counted too.
  s->app().afterFrame = [&] {
    for (const vx::Widget* w : {static_cast<const vx::Widget*>(pm().earnPurpleBoxButton),
                                static_cast<const vx::Widget*>(pm().take3GemButton),
                                static_cast<const vx::Widget*>(pm().powerButtonInnerFreeImage),
                                static_cast<const vx::Widget*>(pm().healthButtonInnerFreeImage)})
      if (Shown(w)) ++offers;
    if (AdOnScreen() || s->scene().Find("AdBanner")) ++offers;
  };
  // With half a second per load and 10 s between tries, failures fall near 0.5, 11, 21.5 and 32 s,
  // which gives the four expected below.
  s->Step(40.0);
  gm().Play();
  // A tally set by hand gives the win something that could be tripled, so the offer's absence is
  // down to the missing video.
  lm().CollectedGemCount = 40.f;
  gm().Win();
  Press("TakeGemButton");
  s->Step(2.0);
  // The hook refers to the local counter, and the session outlives this function, so it must be
  // taken off before the test returns.
  s->app().afterFrame = nullptr;
  EXPECT_EQ(offers, 0);
  EXPECT_EQ(s->Ads()["rewarded"], "failed");
  EXPECT_GE(Count("Failed to load banner ad."), 4) << "loads are retried every 10 s";
}

TEST_F(AdFlow, TheBannerStripKeepsTheScreensClearAndTakesItsPresses) {
  Start();
  ASSERT_TRUE(s->Ads()["bannerVisible"].get<bool>());
  EXPECT_EQ(Count("Banner Ad Loaded. "), 1);
  const vx::CanvasRect home = pm().HomePanel->GetComponent<vx::Widget>()->rect();
  // The panel starts where the strip ends and still reaches the full canvas height, so it was
  // shortened rather than pushed up.
  EXPECT_FLOAT_EQ(home.y, vx::AdOverlay::kBannerHeight);
  EXPECT_FLOAT_EQ(home.y + home.h, vx::kUiCanvasHeight);
  // The strip is a button itself, so a press at this point inside it stops there instead of
  // reaching the game behind.
  vx::Button* at = s->app().canvas().ButtonAt({540.f, 40.f});
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->gameObject().name, "AdBanner");
  // The shop's grid needs the whole height: the strip steps aside while it is open.
  pm().OpenShopPanel();
  s->Frame();
  EXPECT_EQ(s->scene().Find("AdBanner"), nullptr);
  gm().ResetScene();
  s->Frame();
  EXPECT_NE(s->scene().Find("AdBanner"), nullptr);
  // The start press still finds the road above the strip.
  PlayLevel();
  EXPECT_NE(gm().status, GameStatus::Playing);
}

TEST_F(AdFlow, AFullScreenAdCoversTheBannerStripAndItsTitleFits) {
  Start();
  ASSERT_TRUE(s->Ads()["bannerVisible"].get<bool>());
  Press("EarnPurpleBoxButton");
  // The show is queued for the main thread, so the overlay is looked for a frame after the press.
  s->Frame();
  ASSERT_TRUE(AdOnScreen());
  // Presses and drawing take the same order: what is on top here is what the player sees.
  vx::Button* at = s->app().canvas().ButtonAt({540.f, 40.f});
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->gameObject().name, "AdOverlay") << "the video is drawn over the banner, not under it";
  // Its title fits inside its line on the card.
  const vx::Font font;
  const auto* title = s->scene().Find("AdTitle")->GetComponent<vx::Label>();
  EXPECT_EQ(title->text, "SAMPLE VIDEO AD");
  // Compares the text's measured width at the label's own font size with the width of its
  // rectangle; a longer title or a larger font would run over.
  EXPECT_LE(font.Measure(title->text, title->fontSize).x, title->rect().w);
  WatchToTheEnd();
  at = s->app().canvas().ButtonAt({540.f, 40.f});
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->gameObject().name, "AdBanner");
}

TEST_F(AdFlow, AutomationFinishesOrClosesOnlyAShowingAd) {
  Start();
  // The returned text gives the reason for a refusal, for finishing and closing alike; an empty
  // string means it was done.
  EXPECT_EQ(s->FinishAd(true), "no ad is showing");
  EXPECT_EQ(s->FinishAd(false), "no ad is showing");
  Press("EarnPurpleBoxButton");
  s->Frame();
  ASSERT_EQ(s->FinishAd(true), "");
  s->Frame();
  EXPECT_EQ(lm().PurpleBoxCount(), 100) << "played to its end: paid";
  // With nothing on screen the state holds a JSON null here, not an empty string.
  EXPECT_EQ(s->State()["ads"]["showing"], nullptr);
}

TEST(ReviewStandIn, AnswersAsSetAndKeepsItsCountsInTheDataFolder) {
  const auto dir = std::filesystem::temp_directory_path() / ("vexa-review-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // service reads it.
  std::ofstream(dir / "review.json") << R"({"answer": "granted"})";
  {
    // Without an explicit answer the service takes the one in the folder. Below, an answer passed
    // in is used although the file was written with "granted".
    vx::ReviewService granted(std::nullopt, dir);
    EXPECT_EQ(granted.answer(), vx::ReviewAnswer::Granted) << "from review.json";
    EXPECT_EQ(granted.RequestReviewFlow().error(), vx::ReviewErrorCode::NoError);
    EXPECT_EQ(granted.LaunchReviewFlow({}).error(), vx::ReviewErrorCode::NoError);
    EXPECT_EQ(granted.prompts(), 1);
  }
  vx::ReviewService again(vx::ReviewAnswer::Fails, dir);
  EXPECT_EQ(again.requests(), 1) << "the counts carry on";
  EXPECT_EQ(again.prompts(), 1);
  // Fails grants the request and breaks at the launch, whereas NotAvailable is already refused at
  // the request.
  EXPECT_EQ(again.RequestReviewFlow().error(), vx::ReviewErrorCode::NoError);
  EXPECT_EQ(again.LaunchReviewFlow({}).error(), vx::ReviewErrorCode::Failed);
  EXPECT_EQ(vx::ReviewService(vx::ReviewAnswer::NotAvailable).RequestReviewFlow().error(),
            vx::ReviewErrorCode::NotAvailable);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vexa
