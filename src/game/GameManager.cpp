/*
 * Takes a level through waiting, playing, win and loss, calling on the other managers for the work
 * at each change. Start and the delayed routine both lead to ResetScene, Play sets the run going,
 * and Win or Lose ends it with its panel. FixedUpdate reads the status they leave to decide
 * whether the world clock and the camera move. The ground, player, level and panel managers must
 * be set before Start, since the reset goes straight through them.
 */
#include "game/GameManager.h"

#include "crowd/PlayerManager.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/services/Services.h"
#include "progression/LevelManager.h"
#include "screens/PanelManager.h"
#include "services/AdManager.h"
#include "track/GroundManager.h"

namespace vexa {

GameManager* GameManager::Current = nullptr;

void GameManager::Awake() {
  if (!Current) Current = this;
  ApplyAppSettings();
  // A second instance goes; outside a frame that is at once, so nothing may follow it.
  if (Current != this) scene().Destroy(&gameObject());
}

// The check keeps a second instance, on its way out, from clearing the pointer to the live one.
void GameManager::OnDestroy() {
  if (Current == this) Current = nullptr;
}

void GameManager::ApplyAppSettings() {
  vx::AppSettings& app = scene().appSettings();
  app.sleepTimeout = -1;
  app.runInBackground = false;
  app.vSyncCount = 0;
  app.targetFrameRate = 60;
  // The reader keeps the scale in its playable range.
  if (levelManager) scene().time().timeScale = levelManager->rc_ts();
}

void GameManager::Start() { ResetScene(); }

void GameManager::ResetScene() {
  gameZPosition = 0.f;
  status = GameStatus::Waiting;
  playerManager->ClearPlayers();
  groundManager->CreateFixMap();
  levelManager->ResetCollectedGems();
  playerManager->SpawnPlayers(levelManager->HealthLevel());
  gamePointSpeed = levelManager->GamePointSpeedByLevel();
  panelManager->OpenHomePanel();
  if (panelManager->MasterPanel) panelManager->MasterPanel->SetActive(true);
  // A level plays the same however many came before it in this run: the physics world and the
  // fixed steps start afresh, as in a game just started.
  scene().RestartFixedSteps();
  if (auto* physics = vx::PhysicsWorld::Of(scene())) physics->Restart();
}

vx::Routine GameManager::ResetSceneWithDelay(float seconds) {
  co_await vx::WaitForSeconds(seconds);
  ResetScene();
}

void GameManager::SendProgression(int s) {
  // Without analytics the event is skipped and play goes on. At level 7 the event is named
  // "Level7".
  if (!services || !services->analytics) return;
  services->analytics->SendProgressionEvent(static_cast<vx::ProgressionStatus>(s),
                                            "Level" + std::to_string(levelManager->CurrentGameLevel()));
}

void GameManager::Play() {
  panelManager->CloseAllPanels();
  status = GameStatus::Playing;
  // Counts every start, so a level lost and tried again adds two.
  ++playsStarted;
  playerManager->RunPlayer();
  SendProgression(static_cast<int>(vx::ProgressionStatus::Start));
}

void GameManager::Win() {
  status = GameStatus::Win;
  levelManager->CurrentRelativeLevel = 0;
  levelManager->CollectGems(EarnedType::Police, static_cast<int>(playerManager->controlledPlayersList.size()));
  playerManager->DancePlayers();
  groundManager->ClearActiveElements(true);
  panelManager->OpenGameOverPanel(2);
  const int level = levelManager->CurrentGameLevel();
  vx::Log("WinLevel" + std::to_string(level));
  SendProgression(static_cast<int>(vx::ProgressionStatus::Complete));
  if (level == 4) adManager->LogAchievedLevelEvent(level);
}

void GameManager::Lose() {
  // Several causes can report the same loss; only the first counts, so the level below goes up
  // once and one Fail event is sent.
  if (status == GameStatus::Lose) return;
  status = GameStatus::Lose;
  // Lifts 0 to 1 and 1 to 2, then leaves 2 as it is; Win sets it back to 0.
  if (levelManager->CurrentRelativeLevel <= 1) ++levelManager->CurrentRelativeLevel;
  panelManager->OpenGameOverPanel(1);
  groundManager->ClearActiveElements(false);
  SendProgression(static_cast<int>(vx::ProgressionStatus::Fail));
}

void GameManager::FixedUpdate() {
  switch (status) {
    case GameStatus::Waiting: gameZPosition = 0.f; break;
    case GameStatus::Playing: gameZPosition += scene().time().fixedDeltaTime * gamePointSpeed; break;
    // After the end the clock and the camera stay where the run stopped, until ResetScene returns
    // to Waiting.
    case GameStatus::Win:
    case GameStatus::Lose: return;
  }
  if (vx::SceneCamera* cam = scene().mainCamera()) {
    vx::Transform& t = cam->transform();
    const vx::Vec3 p = t.position();
    // Only z follows the clock: at gameZPosition 20 the camera stands at z 9.
    t.SetPosition({p.x, p.y, gameZPosition - kCameraTrail});
  }
}

void GameManager::AfterFirstSceneLoaded() {
  vx::Log("RuntimeMethodLoad: After first Scene loaded");
  if (Current) Current->isFirstOpen = true;
}

}  // namespace vexa
