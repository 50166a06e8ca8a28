// The game state machine and the world clock, played through the real scene.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "assets/GameApp.h"
#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/services/Analytics.h"
#include "platform/services/SocialSdk.h"
#include "platform/services/Services.h"
#include "platform/storage/PrefStore.h"
#include "progression/LevelManager.h"
#include "screens/PanelManager.h"
#include "support/LogCatcher.h"

namespace vexa {
namespace {

// A level is lost once its last runner has gone; the crowd goes first, as on the road.
void LoseLevel(GameManager& gm) {
  gm.playerManager->ClearPlayers();
  gm.Lose();
}

float CameraZ(GameApp& app) { return app.scene().mainCamera()->transform().position().z; }

TEST(GameFlow, StartsWaitingWithClockAndCameraBehindTheStart) {
  GameApp app;
  GameManager& gm = app.game();
  EXPECT_EQ(GameManager::Current, &gm);
  EXPECT_EQ(gm.status, GameStatus::Waiting);
  EXPECT_TRUE(gm.isFirstOpen);
  EXPECT_FLOAT_EQ(app.scene().time().timeScale, 1.2f);
  EXPECT_EQ(app.scene().appSettings().targetFrameRate, 60);
  EXPECT_EQ(app.scene().appSettings().sleepTimeout, -1);
  EXPECT_EQ(app.scene().appSettings().vSyncCount, 0);
  EXPECT_FALSE(app.scene().appSettings().runInBackground);
  // Time passes here without Play, so the clock must stay at 0 and the camera at its offset of 11
  // behind it.
  app.RunFor(3.0);
  EXPECT_FLOAT_EQ(gm.gameZPosition, 0.f);
  EXPECT_FLOAT_EQ(CameraZ(app), -11.f);
  EXPECT_TRUE(gm.panelManager->HomePanel->activeSelf());
}

TEST(GameFlow, WaitingKeepsCameraAtMinusElevenAtAnyLevel) {
  GameApp app;
  app.game().levelManager->SetCurrentGameLevel(37);
  app.game().ResetScene();
  app.RunFor(1.0);
  EXPECT_FLOAT_EQ(CameraZ(app), -11.f);
  EXPECT_FLOAT_EQ(app.scene().mainCamera()->transform().position().y, 9.5f);
}

TEST(GameFlow, ClockAdvancesAtLevelSpeedTimesTimeScalePerRealSecond) {
  GameApp app;
  GameManager& gm = app.game();
  gm.Play();
  EXPECT_EQ(gm.status, GameStatus::Playing);
  const float speed = gm.levelSpeed();
  // Level 1 gives 1 / 25 + 5 = 5.04 units per game second. One real second at time scale 1.2
  // therefore moves the clock 5.04 * 1.2 = 6.048 units.
  EXPECT_FLOAT_EQ(speed, 5.04f);
  app.RunForRealtime(1.0);  // 1.2 game seconds: 60 steps of 0.02 s
  EXPECT_NEAR(gm.gameZPosition, speed * 1.2f, 1e-3f);
  EXPECT_NEAR(CameraZ(app), gm.gameZPosition - 11.f, 1e-4f);
}

TEST(GameFlow, AtSpeedSixTheClockGoesSixUnitsPerGameSecondAndSevenPointTwoPerRealSecond) {
  GameApp app;
  GameManager& gm = app.game();
  gm.levelManager->SetCurrentGameLevel(25);  // L / 25 + 5 = 6
  // The new level number is set first, so that the rebuilt level and the speed read after it
  // belong to level 25.
  gm.ResetScene();
  ASSERT_FLOAT_EQ(gm.levelSpeed(), 6.f);
  gm.Play();
  // Both clocks are read after Play, so starting the app does not count. Two real seconds are 2.4
  // game seconds and 14.4 units, which gives 14.4 / 2.4 = 6 and 14.4 / 2 = 7.2. Dividing by the
  // measured times keeps the result independent of exactly how long the run lasted.
  const double realStart = app.scene().clock().RealSeconds();
  const double gameStart = app.scene().time().fixedTime;
  app.RunForRealtime(2.0);
  const double real = app.scene().clock().RealSeconds() - realStart;
  const double game = app.scene().time().fixedTime - gameStart;
  EXPECT_NEAR(gm.gameZPosition / game, 6.0, 1e-3);
  EXPECT_NEAR(gm.gameZPosition / real, 7.2, 1e-3);
}

TEST(GameFlow, ClockAndCameraFreezeAfterWinOrLoss) {
  for (bool win : {true, false}) {
    SCOPED_TRACE(win ? "win" : "loss");
    GameApp app;
    GameManager& gm = app.game();
    gm.Play();
    app.RunFor(1.0);
    win ? gm.Win() : LoseLevel(gm);
    const float z = gm.gameZPosition;
    const float camZ = CameraZ(app);
    // Proves that the clock was moving before the level ended; otherwise the freeze checks below
    // would also pass on a clock that never ran.
    EXPECT_GT(z, 4.f);
    app.RunFor(2.0);
    EXPECT_FLOAT_EQ(gm.gameZPosition, z);
    EXPECT_FLOAT_EQ(CameraZ(app), camZ);
    gm.ResetScene();
    app.Frame();
    EXPECT_FLOAT_EQ(gm.gameZPosition, 0.f);
    EXPECT_FLOAT_EQ(CameraZ(app), -11.f);
  }
}

TEST(GameFlow, RelativeLevelCountsConsecutiveLossesUpToTwo) {
  GameApp app;
  GameManager& gm = app.game();
  LevelManager& lm = *gm.levelManager;
  // The third loss stays at 2, which shows the cap. Each round needs its own ResetScene and Play,
  // because a repeated loss within one level is not counted again.
  const int expected[] = {1, 2, 2};
  for (int e : expected) {
    gm.ResetScene();
    gm.Play();
    LoseLevel(gm);
    EXPECT_EQ(lm.CurrentRelativeLevel, e);
  }
  gm.ResetScene();
  gm.Play();
  gm.Win();
  EXPECT_EQ(lm.CurrentRelativeLevel, 0);
  EXPECT_EQ(lm.CurrentGameLevel(), 1) << "a win does not raise the level by itself";
}

TEST(GameFlow, TwoLossesInOneLevelSendOneFailEventAndOpenTheScreenOnce) {
  vxtest::LogCatcher log;
  GameApp app;
  GameManager& gm = app.game();
  gm.Play();
  // Lose is called directly, without clearing the crowd, to test the state machine alone. The
  // second call must leave the counter at 1 and send no further event.
  gm.Lose();
  gm.Lose();
  EXPECT_EQ(gm.levelManager->CurrentRelativeLevel, 1);
  const auto fails = app.analytics().EventNames(vx::ProgressionStatus::Fail);
  ASSERT_EQ(fails.size(), 1u);
  EXPECT_EQ(fails[0], "Level1");
  app.RunForRealtime(1.5);
  EXPECT_TRUE(gm.panelManager->GameOverPanel->activeSelf());
  EXPECT_EQ(gm.panelManager->levelFailedText->text, "LEVEL 1 FAILED");
}

TEST(GameFlow, ProgressionEventsNameTheLevel) {
  GameApp app;
  GameManager& gm = app.game();
  gm.levelManager->SetCurrentGameLevel(7);
  gm.ResetScene();
  gm.Play();
  gm.Win();
  // Comparing the whole list also catches a duplicate or an event for another level, not just a
  // missing one.
  EXPECT_EQ(app.analytics().EventNames(vx::ProgressionStatus::Start), std::vector<std::string>{"Level7"});
  EXPECT_EQ(app.analytics().EventNames(vx::ProgressionStatus::Complete), std::vector<std::string>{"Level7"});
}

TEST(GameFlow, OnlyWinningLevelFourSendsTheLevelAchievedEventOnce) {
  // Declared before the app, so it already listens while the app starts and, being destroyed after
  // it, still listens while the app shuts down.
  vxtest::LogCatcher log;
  GameApp app;
  GameManager& gm = app.game();
  // Levels 3 and 5 surround the one that counts, so an event sent for either neighbour would raise
  // the total above one. All three levels run in the same app, which is why a single activation is
  // expected at the end.
  for (int level : {3, 4, 5}) {
    gm.levelManager->SetCurrentGameLevel(level);
    gm.ResetScene();
    gm.Play();
    gm.Win();
  }
  const auto& events = app.services().social->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "fb_mobile_level_achieved");
  ASSERT_TRUE(events[0].valueToSum.has_value());
  EXPECT_FLOAT_EQ(*events[0].valueToSum, 4.f);
  EXPECT_EQ(events[0].parameters.at("fb_level"), "4");
  EXPECT_EQ(log.CountExactly("WinLevel4"), 1);
  EXPECT_EQ(app.services().social->activations(), 1);
}

TEST(GameFlow, AnUpgradeOnTheHomeScreenRebuildsTheLevelWithTheNewCrowd) {
  GameApp app;
  GameManager& gm = app.game();
  app.Frame();
  ASSERT_EQ(gm.playerManager->controlledPlayersList.size(), 1u);
  vx::GameObject* stacks = app.scene().Find("Stacks");
  ASSERT_FALSE(stacks->transform().children().empty());
  // The new name marks a piece of the old track. The rebuilt track also has children under Stacks,
  // so counting them would not tell old from new, but a missing marker does.
  stacks->transform().children().front()->gameObject().name = "BuiltBeforeTheUpgrade";
  gm.levelManager->UpgradeHealthLevel();  // 300 gems buy health level 2 for 100
  app.Frame();
  EXPECT_EQ(gm.status, GameStatus::Waiting);
  EXPECT_EQ(gm.levelManager->HealthLevel(), 2);
  // The crowd grows with the health level: one runner at level 1 above, two at level 2 here.
  EXPECT_EQ(gm.playerManager->controlledPlayersList.size(), 2u);
  EXPECT_FALSE(stacks->transform().children().empty());
  EXPECT_EQ(stacks->transform().Find("BuiltBeforeTheUpgrade"), nullptr) << "the old track is gone";
  EXPECT_FLOAT_EQ(gm.gameZPosition, 0.f);
}

TEST(GameFlow, ResetSceneWithDelayWaitsGameTime) {
  GameApp app;
  GameManager& gm = app.game();
  gm.Play();
  LoseLevel(gm);
  gm.StartCoroutine(gm.ResetSceneWithDelay(0.5f));
  // The checks fall on either side of the delay, at 0.45 and 0.55 game seconds. At time scale 1.2,
  // 0.55 game seconds are only about 0.46 real ones, so a delay of 0.5 counted in real time would
  // still show Lose at the second check.
  app.RunFor(0.45);
  EXPECT_EQ(gm.status, GameStatus::Lose);
  app.RunFor(0.1);
  EXPECT_EQ(gm.status, GameStatus::Waiting);
}

TEST(GameFlow, ASecondGameManagerRemovesItselfAndTheFirstStaysCurrent) {
  GameApp app;
  GameManager* first = &app.game();
  // Created inside a frame, as a scene load would, so that its removal is deferred.
  app.scene().mainThread().Post([&app] {
    app.scene().CreateObject("ExtraGameManager").AddComponent<GameManager>();
  });
  // The first frame lets the posted creation run, and the second leaves time for the deferred
  // removal before the scene is searched.
  app.Frame();
  app.Frame();
  EXPECT_EQ(GameManager::Current, first);
  EXPECT_EQ(app.scene().Find("ExtraGameManager"), nullptr);
}

TEST(GameFlow, ManyAppsOneAfterAnotherEachGetTheirOwnCurrent) {
  for (int i = 0; i < 3; ++i) {
    // The app lives inside the loop body, so each one is destroyed, in the middle of a level,
    // before the next is built. Current must follow every new game and be null once the last has
    // gone.
    GameApp app;
    EXPECT_EQ(GameManager::Current, &app.game());
    app.game().Play();
    app.RunFor(0.5);
  }
  EXPECT_EQ(GameManager::Current, nullptr);
}

TEST(GameFlow, StoredTimeScaleIsAppliedAtStartAndAnUnusableOneIsNot) {
  // Each pair is the stored scale and the one expected after the start. 1 and 2.5 are applied as
  // they are, while 0, -1 and 500 are refused and leave the usual 1.2.
  const std::pair<float, float> cases[] = {{1.f, 1.f}, {2.5f, 2.5f}, {0.f, 1.2f}, {-1.f, 1.2f}, {500.f, 1.2f}};
  const auto dir = std::filesystem::temp_directory_path() / ("vexa-gameflow-" + std::to_string(::getpid()));
  for (auto [stored, applied] : cases) {
    SCOPED_TRACE(stored);
    // Clears the directory for each case, so nothing saved by the previous app can affect the
    // next.
    std::filesystem::remove_all(dir);
    {
      // The value has to be on disk before the app is built, because the scale is applied at
      // start. The inner block also closes this store before the app opens the same directory.
      vx::PrefStore store(dir);
      store.SetFloat("rc_ts", stored);
      ASSERT_TRUE(store.Save());
    }
    GameOptions o;
    o.dataDir = dir;
    GameApp app(o);
    EXPECT_FLOAT_EQ(app.scene().time().timeScale, applied);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vexa
