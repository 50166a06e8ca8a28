#pragma once
// The single screen controller: which panel is shown, and the widgets kept in step with the
// stored progress (level bar, gems, gift button, upgrade buttons, costume shop, game-over screen).
#include <unordered_map>

#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widget.h"
#include "screens/AdPacing.h"
#include "screens/PanelWidgets.h"

namespace vexa {

// Its widgets are the base's (PanelWidgets.h), so they keep their names for the layout, the bots
// and the tests; when to offer an ad or a review is decided by its AdPacing.
class PanelManager : public vx::Behaviour, public PanelWidgets {
 public:
  // The price line of an upgrade that can go no further.
  static constexpr const char* kMaxedId = "upgrade.max";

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
  void RefreshGiftButton();
  void RefreshGameOverPanel();
  // The upgrade buttons with the flags of the last explicit refresh, so the free offer stays
  // where that refresh put it until the level ends.
  void RefreshUpgradeButtons();
  AdPacing pacing_;
  int shownGems_ = -1;
  int shownLanguage_ = -1;
  // A number in a label sized for `digitsThatFit` digits: longer ones shrink from the layout's size.
  void SetFittedNumber(vx::Label* label, int n, int digitsThatFit);
  std::unordered_map<const vx::Label*, float> layoutFontSizes_;
  vx::Routine OpenGameOverPanelWithDelay(float delay);
  vx::Routine OpenTakeGemButtonWithDelay(float delay);
};

}  // namespace vexa
