#pragma once
// One builder a screen, each in the file of its name; BuildScreens calls them in drawing order.
#include "platform/core/Scene.h"

namespace vexa {
class GiftManager;
class PanelManager;
class PauseMenu;
class Settings;
}  // namespace vexa

namespace vexa::assets::screens {

class Builder;

// RunHudLayout.cpp: the level bar, the gem counter and the bonus ribbon, up during the run too.
void BuildMasterPanel(Builder& b, vx::GameObject& canvas, PanelManager& pm);
// RunHudLayout.cpp: the crowd's number, in the world over the runners' heads.
void BuildCrowdCounter(vx::Scene& scene);
// HomeLayout.cpp: the start hint, the side buttons, the upgrade cards and the tutorial's pointer.
void BuildHome(Builder& b, vx::GameObject& canvas, PanelManager& pm);
// ShopLayout.cpp: the costume grid.
void BuildShop(Builder& b, vx::GameObject& canvas, PanelManager& pm);
// GiftLayout.cpp: the free gift's box and prize.
void BuildGift(Builder& b, vx::GameObject& canvas, PanelManager& pm, GiftManager& gm);
// GameOverLayout.cpp: the banner, the rewards card and the gem buttons.
void BuildGameOver(Builder& b, vx::GameObject& canvas, PanelManager& pm);
// PauseLayout.cpp: the pause and settings buttons and the pause screen.
void BuildPause(Builder& b, vx::GameObject& canvas, PanelManager& pm, PauseMenu& pause);
// SettingsLayout.cpp: the settings screen with its switches.
void BuildSettings(Builder& b, vx::GameObject& canvas, Settings& settings);

}  // namespace vexa::assets::screens
