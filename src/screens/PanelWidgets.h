#pragma once
// The widgets the panel manager keeps in step with the game, handed over by the screens' layout
// (src/assets/screens/), with the tints it gives them. The names are the screens' own: bots,
// tests and the tutorial find the widgets by them.
#include <vector>

#include "platform/core/Scene.h"
#include "platform/ui/Widget.h"

namespace vexa {

struct PanelWidgets {
  // Tints of the upgrade and costume buttons.
  static constexpr vx::Vec4 kAffordable{0.498f, 1.f, 0.145f, 1.f};
  static constexpr vx::Vec4 kUnaffordable{0.6603f, 0.6603f, 0.6603f, 1.f};
  static constexpr vx::Vec4 kCostumeNormal{0.6f, 0.8313f, 1.f, 1.f};
  static constexpr vx::Vec4 kCostumeSelected{0.25f, 1.f, 0.25f, 1.f};
  static constexpr int kCostumeButtons = 22;
  // A costume's look on its shop button: in full once owned, dimmed while locked.
  static constexpr vx::Vec4 kLookOwned{1.f, 1.f, 1.f, 1.f};
  static constexpr vx::Vec4 kLookLocked{0.45f, 0.45f, 0.5f, 0.75f};

  // Panels.
  vx::GameObject* HomePanel = nullptr;
  vx::GameObject* GameOverPanel = nullptr;
  vx::GameObject* UpgradePanel = nullptr;
  vx::GameObject* FadePanel = nullptr;
  vx::GameObject* MasterPanel = nullptr;
  vx::GameObject* ShopPanel = nullptr;
  vx::GameObject* GiftPanel = nullptr;

  // Home screen.
  vx::Label* freeGiftText = nullptr;
  vx::Label* freeGiftTimerText = nullptr;
  vx::Button* freeGiftButton = nullptr;
  vx::Button* shopButton = nullptr;
  vx::Button* earnPurpleBoxButton = nullptr;
  vx::Button* continueButton = nullptr;

  // Level progress.
  vx::Label* levelFromText = nullptr;
  vx::Label* levelToText = nullptr;
  vx::Label* gemCountText = nullptr;
  vx::Slider* levelSlider = nullptr;

  // Upgrades.
  vx::Button* powerButton = nullptr;
  vx::Label* powerButtonLevelText = nullptr;
  vx::Label* powerButtonUpgradeCostText = nullptr;
  vx::Image* powerButtonInnerImage = nullptr;
  vx::Image* powerButtonInnerFreeImage = nullptr;
  vx::Button* healthButton = nullptr;
  vx::Label* healthButtonLevelText = nullptr;
  vx::Label* healthButtonUpgradeCostText = nullptr;
  vx::Image* healthButtonInnerImage = nullptr;
  vx::Image* healthButtonInnerFreeImage = nullptr;
  vx::Button* firerateButton = nullptr;
  vx::Label* firerateButtonLevelText = nullptr;
  vx::Label* firerateButtonUpgradeCostText = nullptr;
  vx::Image* firerateButtonInnerImage = nullptr;

  // Shop.
  vx::Label* PurpleBoxCountText = nullptr;
  vx::GameObject* shopContentBoxObject = nullptr;
  std::vector<vx::Button*> charButtonsList;

  // Game-over screen.
  vx::Label* levelCompleteText = nullptr;
  vx::Label* levelFailedText = nullptr;
  vx::Label* takeGemsButtonText = nullptr;
  vx::Label* takex3GemsButtonText = nullptr;
  vx::Label* policeEarnedCountText = nullptr;
  vx::Label* enemyEarnedCountText = nullptr;
  vx::Label* binEarnedCountText = nullptr;
  vx::Label* boxEarnedCountText = nullptr;
  vx::Label* purpleBoxEarnedCountText = nullptr;
  vx::Label* policeEarnedGemText = nullptr;
  vx::Label* enemyEarnedGemText = nullptr;
  vx::Label* binEarnedGemText = nullptr;
  vx::Label* boxEarnedGemText = nullptr;
  vx::Label* purpleBoxEarnedBoxText = nullptr;
  vx::Button* take3GemButton = nullptr;
  vx::Button* takeGemButton = nullptr;
  vx::GameObject* GameOverWinFXObject = nullptr;
  vx::Label* BonusLevelText = nullptr;

  // The parts of a costume button the shop shows, hides and tints; any may be missing.
  struct CostumeParts {
    vx::Image* frame = nullptr;
    vx::GameObject* innerGreen = nullptr;
    vx::GameObject* innerGray = nullptr;
    vx::GameObject* lock = nullptr;
    vx::GameObject* look = nullptr;
    vx::GameObject* priceTag = nullptr;
  };
  // One a costume button, in the order of charButtonsList.
  std::vector<CostumeParts> costumeParts;

  // What the layout hands over by place and name rather than by pointer: the costume buttons,
  // collected by position under the shop's content (the costume id is the place in the grid),
  // and their parts. Run once the layout is built.
  void WireCostumeButtons();
};

}  // namespace vexa
