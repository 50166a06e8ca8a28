#pragma once
// The single screen controller: which panel is shown, and the widgets kept in step with the
// stored progress (level bar, gems, gift button, upgrade buttons, costume shop, game-over screen).
#include <unordered_map>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widget.h"

namespace vexa {

class PanelManager : public vx::Behaviour {
 public:
  // Tints of the upgrade and costume buttons.
  static constexpr vx::Vec4 kAffordable{0.498f, 1.f, 0.145f, 1.f};
  static constexpr vx::Vec4 kUnaffordable{0.6603f, 0.6603f, 0.6603f, 1.f};
  static constexpr vx::Vec4 kCostumeNormal{0.6f, 0.8313f, 1.f, 1.f};
  static constexpr vx::Vec4 kCostumeSelected{0.25f, 1.f, 0.25f, 1.f};
  static constexpr int kCostumeButtons = 22;
  // The price line of an upgrade that can go no further.
  static constexpr const char* kMaxedId = "upgrade.max";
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

  // When the app last went to the background (UTC).
  vx::DateTime pauseTime{};
  // Whether that pause is still to be counted by the next return to the foreground.
  bool pausePending = false;

  void OpenHomePanel();
  void CloseAllPanels();
  void RefreshLevelSlider();
  void OpenGiftPanel();
  void OpenShopPanel();
  void RefreshShopPanel();
  void UnlockChar(int id);
  void RefreshUpgradePanel(bool isRewardedWatched = false, bool isPowerUpgraded = false,
                           bool isHealthUpgraded = false);
  void EarnPurpleBoxButtonClick();
  void UpgradePowerLevelButtonClick();
  void UpgradeHealthLevelButtonClick();
  void UpgradeFireRateLevelButtonClick();

  // Game-over screen.
  void OpenGameOverPanel(int delay);
  void TakeGemsButtonClick(int multiplier);
  void OpenUpgradePanel();
  void ContinueButtonClick();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

 private:
  void InitShopPanel();
  void EarnPurpleButtonRefresh();
  bool OffersTripledGems();
  bool rewardedShownAvailable_ = false;
  void RefreshGiftButton();
  void RefreshGameOverPanel();
  // The upgrade buttons with the flags of the last explicit refresh, so the free offer stays
  // where that refresh put it until the level ends.
  void RefreshUpgradeButtons();
  struct UpgradeFlags {
    bool rewardedWatched = false, powerUpgraded = false, healthUpgraded = false;
  };
  UpgradeFlags upgradeFlags_;
  int shownGems_ = -1;
  int shownLanguage_ = -1;
  // A number in a label sized for `digitsThatFit` digits: longer ones shrink from the layout's size.
  void SetFittedNumber(vx::Label* label, int n, int digitsThatFit);
  std::unordered_map<const vx::Label*, float> layoutFontSizes_;
  vx::Routine OpenGameOverPanelWithDelay(float delay);
  vx::Routine OpenTakeGemButtonWithDelay(float delay);
};

}  // namespace vexa
