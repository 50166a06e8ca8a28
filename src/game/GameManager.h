#pragma once
// The spine of the game: the registry of managers, the game state, level reset, play, win and
// loss, and the world clock that moves the play area (and the camera) along the road.
#include <string>

#include "platform/core/Scene.h"
#include "shared/GameTypes.h"

namespace vx {
struct Services;
class Localization;
}

namespace vexa {

class GroundManager;
class PlayerManager;
class LevelManager;
class DataManager;
class PanelManager;
class RateManager;
class AdManager;
class CostumeManager;
class GiftManager;

class GameManager : public vx::Behaviour {
 public:
  // The single instance; cleared when it is destroyed.
  static GameManager* Current;

  GroundManager* groundManager = nullptr;
  PlayerManager* playerManager = nullptr;
  LevelManager* levelManager = nullptr;
  DataManager* dataManager = nullptr;
  PanelManager* panelManager = nullptr;
  RateManager* rateManager = nullptr;
  AdManager* adManager = nullptr;
  CostumeManager* costumeManager = nullptr;
  GiftManager* giftManager = nullptr;
  // Outside service stand-ins (analytics, social, review); set when the scene is wired.
  vx::Services* services = nullptr;
  // The texts in the player's language (game/Texts.h); set when the scene is wired.
  vx::Localization* texts = nullptr;

  float gameZPosition = 0.f;
  GameStatus status = GameStatus::Waiting;
  // Levels started since the game was launched (the hints change once the player has started one).
  int playsStarted = 0;
  bool isFirstOpen = false;
  std::string debug = "-";

  // How far the camera trails the world clock.
  static constexpr float kCameraTrail = 11.f;

  void ResetScene();
  // A routine, not yet started, that waits `seconds` of game time and then resets the scene.
  vx::Routine ResetSceneWithDelay(float seconds);
  void Play();
  void Win();
  void Lose();

  // Runs once per app after its first scene has loaded.
  static void AfterFirstSceneLoaded();

  float levelSpeed() const { return gamePointSpeed; }

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void ApplyAppSettings();
  void SendProgression(int status);

  float gamePointSpeed = 0.f;
};

}  // namespace vexa
