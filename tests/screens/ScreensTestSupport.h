#pragma once
// A running game on a scratch profile, with a rewarded video that can be switched on.
#include "assets/GameApp.h"
#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "platform/storage/PrefStore.h"
#include "progression/LevelManager.h"
#include "screens/PanelManager.h"
#include "services/AdManager.h"
#include "support/LoadedAd.h"

namespace vexa::testing {

using vxtest::LoadedAd;

struct Game {
  GameApp app;
  GameManager& gm = app.game();
  LevelManager& lm = *gm.levelManager;
  PanelManager& pm = *gm.panelManager;
  AdManager& ads = *gm.adManager;
  LoadedAd video;

  void OfferRewardedVideos() { ads.rewardBasedVideo = &video; }
  void SetLevel(int level) {
    lm.SetCurrentGameLevel(level);
    gm.ResetScene();
  }
  // A level is lost once its last runner has gone.
  void LoseLevel() {
    gm.Play();
    gm.playerManager->ClearPlayers();
    gm.Lose();
  }
  void EndLevel(bool win) {
    if (win) {
      gm.Play();
      gm.Win();
    } else {
      LoseLevel();
    }
  }
};

inline bool Shown(const vx::GameObject* o) { return o && o->activeSelf(); }
inline bool Shown(const vx::Widget* w) { return w && w->activeSelf(); }

}  // namespace vexa::testing
