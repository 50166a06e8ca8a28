#pragma once
// A real game scene on a scratch profile, stepped one physics step per frame.
#include <gtest/gtest.h>

#include <memory>

#include "assets/GameApp.h"
#include "crowd/Player.h"
#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "platform/render/components/Animator.h"
#include "progression/LevelManager.h"
#include "screens/PanelManager.h"

namespace vexa::test {

class CrowdFixture : public ::testing::Test {
 protected:
  void SetUp() override { app = std::make_unique<GameApp>(GameOptions{}); }

  vx::Scene& scene() { return app->scene(); }
  GameManager& gm() { return app->game(); }
  PlayerManager& pm() { return *gm().playerManager; }
  LevelManager& lm() { return *gm().levelManager; }
  float dt() { return scene().time().fixedDeltaTime; }

  // Rebuilds the scene for this level (and crowd size) while waiting.
  void Reset(int level, int health = 1) {
    lm().SetCurrentGameLevel(level);
    lm().SetHealthLevel(health);
    gm().ResetScene();
  }
  // Exactly n physics steps, one per frame.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) app->Frame(dt() / scene().time().timeScale);
  }
  Player& runner(std::size_t i) { return *pm().controlledPlayersList.at(i); }
  static vx::Animator& second(Player& p) { return *p.animator2; }

  std::unique_ptr<GameApp> app;
};

}  // namespace vexa::test
