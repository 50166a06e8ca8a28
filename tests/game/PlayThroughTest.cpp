// A whole level played hands-off on the real track and crowd: it ends, the game-over screen
// follows, and continuing builds the next attempt.
#include <gtest/gtest.h>

#include "assets/GameApp.h"
#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "progression/LevelManager.h"
#include "screens/PanelManager.h"

namespace vexa {
namespace {

TEST(PlayThrough, FirstLevelEndsAndTheNextAttemptIsBuilt) {
  GameApp app;
  GameManager& gm = app.game();
  LevelManager& lm = *gm.levelManager;
  gm.Play();
  for (int i = 0; i < 60 * 60 && gm.status == GameStatus::Playing; ++i) app.Frame();
  ASSERT_NE(gm.status, GameStatus::Playing) << "level 1 should end within a minute, at z " << gm.gameZPosition;
  const bool won = gm.status == GameStatus::Win;
  app.RunForRealtime(2.1);
  EXPECT_TRUE(gm.panelManager->GameOverPanel->activeSelf());
  gm.panelManager->TakeGemsButtonClick(1);
  EXPECT_EQ(gm.status, GameStatus::Waiting);
  EXPECT_EQ(lm.CurrentGameLevel(), won ? 2 : 1);
  EXPECT_EQ(gm.playerManager->controlledPlayersList.size(), 1u);
  EXPECT_GE(lm.GemCount(), 300);
}

}  // namespace
}  // namespace vexa
