#include "screens/PanelManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/GameManager.h"
#include "game/Texts.h"
#include "progression/LevelManager.h"
#include "screens/CostumeManager.h"
#include "screens/GiftManager.h"
#include "shared/ShortNumber.h"
#include "platform/ui/ModelView.h"
#include "services/AdManager.h"
#include "services/RateManager.h"
#include "shared/SafeMath.h"
#include "track/GroundManager.h"

namespace vexa {

namespace {
void Show(vx::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
void Show(vx::Widget* w, bool on) {
  if (w) w->SetActive(on);
}
// A text of numbers, no table entry: a change of language leaves it as it is.
void SetText(vx::Label* l, std::string text) {
  if (!l) return;
  l->text = std::move(text);
  l->textId.clear();
  l->textArgs.clear();
}
void Tint(vx::Image* i, const vx::Vec4& c) {
  if (i) i->color = c;
}
vx::GameObject* ParentOf(vx::Widget* w) {
  vx::Transform* p = w ? w->transform().parent() : nullptr;
  return p ? &p->gameObject() : nullptr;
}
// "x" + count, built by appending (GCC 12 warns falsely on const char* + std::string&&).
std::string Times(int count) {
  std::string s = "x";
  s += std::to_string(count);
  return s;
}
// The road length of the level as the track builder lays it out: the segments, the finish and
// half a segment per trap slot.
float LevelLength(const GroundManager& ground, int stacks) {
  return ground.stackLength * static_cast<float>(stacks) + 13.4675f +
         ground.stackLength * 0.5f * static_cast<float>(ground.trapStackCount);
}
GameManager& Gm() { return *GameManager::Current; }
LevelManager& Level() { return *GameManager::Current->levelManager; }
}  // namespace

void PanelManager::Awake() { pauseTime = scene().clock().UtcNow(); }

void PanelManager::Start() {
  // The button list is gathered once, here; shop entries added later would not be in it until
  // InitShopPanel runs again.
  InitShopPanel();
  OpenHomePanel();
  InvokeRepeating("EarnPurpleButtonRefresh", [this] { EarnPurpleButtonRefresh(); }, 1.0, 1.0);
}

void PanelManager::Update() {
  RefreshLevelSlider();
  RefreshGiftButton();
  // Gems arrive from outside the home screen's own buttons (gift, rewards): keep prices honest,
  // and in the decimal mark of the language in use.
  if (HomePanel && HomePanel->activeSelf() &&
      (Level().GemCount() != shownGems_ || Texts().version() != shownLanguage_))
    RefreshUpgradeButtons();
}

void PanelManager::InitShopPanel() { WireCostumeButtons(); }

// MasterPanel is not among these; OpenShopPanel hides it separately.
void PanelManager::CloseAllPanels() {
  Show(HomePanel, false);
  Show(GameOverPanel, false);
  Show(UpgradePanel, false);
  Show(ShopPanel, false);
  Show(GiftPanel, false);
  Show(FadePanel, false);
}

void PanelManager::OpenHomePanel() {
  CloseAllPanels();
  Show(HomePanel, true);
  // These two buttons are only ever switched on here, from level 2; below that they keep the state
  // they had.
  if (Level().CurrentGameLevel() >= 2) {
    Show(shopButton, true);
    Show(freeGiftButton, true);
  }
  RefreshUpgradeButtons();
}

void PanelManager::RefreshUpgradeButtons() {
  const AdPacing::UpgradeFlags& f = pacing_.flags();
  RefreshUpgradePanel(f.rewardedWatched, f.powerUpgraded, f.healthUpgraded);
}

void PanelManager::RefreshLevelSlider() {
  GameManager& gm = Gm();
  LevelManager& level = Level();
  if (levelSlider) {
    if (gm.status == GameStatus::Playing) {
      levelSlider->SetValue(gm.gameZPosition / LevelLength(*gm.groundManager, level.StackCountByLevel()));
    } else if (gm.status == GameStatus::Waiting) {
      levelSlider->SetValue(0.f);
    }
  }
  const int current = level.CurrentGameLevel();
  // The level circles hold three digits at the layout's size.
  SetFittedNumber(levelFromText, current, 3);
  SetFittedNumber(levelToText, current + 1, 3);
  SetText(gemCountText, "<sprite=0>" + ShortNumber(level.GemCount()));
}

void PanelManager::SetFittedNumber(vx::Label* label, int n, int digitsThatFit) {
  if (!label) return;
  const float size = layoutFontSizes_.try_emplace(label, label->fontSize).first->second;
  const std::string digits = std::to_string(n);
  SetText(label, digits);
  label->fontSize = size * std::min(1.f, static_cast<float>(digitsThatFit) / static_cast<float>(digits.size()));
}

void PanelManager::RefreshGiftButton() {
  if (!HomePanel || !HomePanel->activeSelf() || !freeGiftTimerText) return;
  // This call can also write: GiftManager stores a new date if none exists or if the stored one
  // lies in the future.
  freeGiftTimerText->text = Gm().giftManager->GetNextGiftTimerText();
  // Readiness is read from the text itself, so a change to the countdown's format must change this
  // comparison too.
  const bool ready = freeGiftTimerText->text == "00:00:00";
  if (freeGiftButton) freeGiftButton->interactable = ready;
  Show(freeGiftText, ready);
  Show(freeGiftTimerText, !ready);
}

void PanelManager::OpenGiftPanel() {
  CloseAllPanels();
  // Resets the box before its panel appears, so the opened box of the previous gift is never seen.
  Gm().giftManager->Show();
  Show(FadePanel, true);
  Show(GiftPanel, true);
}

void PanelManager::EarnPurpleButtonRefresh() {
  const bool available = Gm().adManager->IsIncentivizedAdAvailable();
  Show(earnPurpleBoxButton, available);
  // The ad offers follow the rewarded video: the free badges on the home screen and the tripled
  // take button while the game-over screen is up.
  if (pacing_.RewardedReadinessChanged(available) && HomePanel && HomePanel->activeSelf()) RefreshUpgradeButtons();
  if (GameOverPanel && GameOverPanel->activeSelf() && take3GemButton) Show(take3GemButton, OffersTripledGems());
}

bool PanelManager::OffersTripledGems() {
  GameManager& gm = Gm();
  LevelManager& level = Level();
  return AdPacing::OffersTripledGems(gm.status, level.CurrentGameLevel(), level.CollectedGemCount,
                                     gm.adManager->IsIncentivizedAdAvailable());
}

void PanelManager::EarnPurpleBoxButtonClick() {
  Gm().adManager->PlayIncentivizedAd(IncentivizedType::ExtraPurpleBox);
}

void PanelManager::OpenShopPanel() {
  CloseAllPanels();
  // OpenHomePanel does not show MasterPanel again; PauseMenu::Back leaves the shop by resetting
  // the scene.
  Show(MasterPanel, false);
  RefreshShopPanel();
  Show(FadePanel, true);
  Show(ShopPanel, true);
}

void PanelManager::RefreshShopPanel() {
  LevelManager& level = Level();
  CostumeManager& costumes = *Gm().costumeManager;
  SetText(PurpleBoxCountText, ShortNumber(level.PurpleBoxCount()));
  // Both lists come from one wiring; a list filled by hand stops at the shorter one.
  const int wired = static_cast<int>(std::min(charButtonsList.size(), costumeParts.size()));
  for (int i = 0; i < kCostumeButtons && i < wired; ++i) {
    vx::Button* b = charButtonsList[i];
    if (!b) continue;
    const CostumeParts& parts = costumeParts[i];
    Tint(parts.frame, kCostumeNormal);
    const bool owned = costumes.IsCostumeAvailable(i + 1);
    const bool affordable = level.PurpleBoxCount() >= CostumeManager::costumePrice;
    b->interactable = owned || affordable;
    Show(parts.innerGreen, !owned && affordable);
    Show(parts.innerGray, !owned && !affordable);
    Show(parts.lock, !owned);
    // A locked look shows dimmed with its price, so the player sees what the boxes buy.
    vx::GameObject* look = parts.look;
    Show(look, true);
    Tint(look ? look->GetComponent<vx::Image>() : nullptr, owned ? kLookOwned : kLookLocked);
    if (auto* portrait = look ? look->GetComponent<vx::ModelView>() : nullptr)
      portrait->tint = owned ? kLookOwned : kLookLocked;
    Show(parts.priceTag, !owned);
  }
  const int worn = costumes.WornCostume() - 1;
  if (worn >= 0 && worn < wired && charButtonsList[worn])
    Tint(costumeParts[worn].frame, kCostumeSelected);
  EarnPurpleButtonRefresh();
}

void PanelManager::UnlockChar(int id) {
  Gm().costumeManager->ChangeCostume(id);
  // Redraws everything, since both the marked button and the lock images may have changed.
  RefreshShopPanel();
}

void PanelManager::RefreshUpgradePanel(bool isRewardedWatched, bool isPowerUpgraded, bool isHealthUpgraded) {
  pacing_.Remember({isRewardedWatched, isPowerUpgraded, isHealthUpgraded});
  Show(powerButton, true);
  Show(healthButton, true);
  Show(firerateButton, true);
  LevelManager& level = Level();
  AdManager& ads = *Gm().adManager;
  shownGems_ = level.GemCount();
  shownLanguage_ = Texts().version();

  struct Group {
    vx::Button* button;
    vx::Label* levelText;
    vx::Label* costText;
    vx::Image* inner;
    vx::Image* freeBadge;
    bool power;
  };
  const Group groups[] = {
      {powerButton, powerButtonLevelText, powerButtonUpgradeCostText, powerButtonInnerImage,
       powerButtonInnerFreeImage, true},
      {healthButton, healthButtonLevelText, healthButtonUpgradeCostText, healthButtonInnerImage,
       healthButtonInnerFreeImage, false},
  };
  for (const Group& g : groups) {
    const int cost = LevelManager::RoundedPrice(g.power ? level.PowerLevelCost() : level.HealthLevelCost());
    const int upgradeLevel = g.power ? level.PowerLevel() : level.HealthLevel();
    // At the cap the upgrade is not for sale, for gems or for a video.
    const bool maxed = g.power ? level.PowerLevelMaxed() : level.HealthLevelMaxed();
    SetFittedNumber(g.levelText, upgradeLevel, 2);
    if (maxed)
      ShowText(g.costText, kMaxedId);
    else
      SetText(g.costText, ShortNumber(cost) + " <sprite=0>");
    Show(g.freeBadge, false);
    const bool affordable = !maxed && level.GemCount() >= cost;
    if (g.button) g.button->interactable = affordable;
    Tint(g.inner, affordable ? kAffordable : kUnaffordable);
    if (affordable || maxed) continue;
    if (pacing_.OffersFreeUpgrade(g.power, level.PowerLevel(), level.HealthLevel(), level.CurrentGameLevel(),
                                  ads.IsIncentivizedAdAvailable())) {
      if (g.button) g.button->interactable = true;
      Show(g.freeBadge, true);
    }
  }

  // Fire rate: no free offer, and the level manager sells it only after the first power upgrade
  // and only while a level still shortens the shot interval.
  const int fireCost = LevelManager::RoundedPrice(level.FireRateLevelCost());
  const bool fireMaxed = level.FireRateLevelMaxed();
  SetFittedNumber(firerateButtonLevelText, level.FireRateLevel(), 2);
  if (fireMaxed)
    ShowText(firerateButtonUpgradeCostText, kMaxedId);
  else
    SetText(firerateButtonUpgradeCostText, ShortNumber(fireCost) + " <sprite=0>");
  const bool fireAffordable = !fireMaxed && level.GemCount() >= fireCost && level.PowerLevel() > 1;
  if (firerateButton) firerateButton->interactable = fireAffordable;
  Tint(firerateButtonInnerImage, fireAffordable ? kAffordable : kUnaffordable);
}

void PanelManager::UpgradePowerLevelButtonClick() { Level().UpgradePowerLevel(); }
void PanelManager::UpgradeHealthLevelButtonClick() { Level().UpgradeHealthLevel(); }

void PanelManager::UpgradeFireRateLevelButtonClick() {
  Level().UpgradeFireRateLevel();
  RefreshUpgradePanel(false, false, false);
}

void PanelManager::OnApplicationPause(bool paused) {
  const vx::DateTime now = scene().clock().UtcNow();
  if (paused) {
    pauseTime = now;
    // Marks that a pause really began, so a return to the foreground without one shifts nothing.
    pausePending = true;
    return;
  }
  // Time spent in the background does not count towards the next gift: once per pause, and a
  // clock set back while away moves nothing.
  if (!pausePending) return;
  pausePending = false;
  if (now <= pauseTime) return;
  GiftManager& gift = *Gm().giftManager;
  // Moves the gift date by the time away. A gift at 12:00, a pause at 12:02 and a return at 12:10
  // give 12:08, which leaves the same three minutes as at the pause.
  gift.SetLastGivenGiftDate(gift.lastGivenGiftDate() + (now - pauseTime));
}

// ---- game-over screen ----

void PanelManager::OpenGameOverPanel(int delay) {
  pacing_.Forget();
  RefreshGameOverPanel();
  StartCoroutine(OpenGameOverPanelWithDelay(static_cast<float>(delay)));
}

void PanelManager::RefreshGameOverPanel() {
  LevelManager& level = Level();
  Show(BonusLevelText, false);
  // What TakeGems would bank: the float tally is clamped into an int before any arithmetic.
  const int n = TruncateToInt(level.CollectedGemCount);
  SetText(takeGemsButtonText, "<sprite=0> " + std::to_string(n));
  // 3LL makes the product a long long: a tally of 1,000,000,000 gives 3,000,000,000, which would
  // overflow an int before it could be limited.
  SetText(takex3GemsButtonText, "<sprite=0> " + std::to_string(SaturatingAdd(0, 3LL * n)));
  SetText(policeEarnedCountText, Times(level.policeEarnedCount));
  SetText(enemyEarnedCountText, Times(level.enemyEarnedCount));
  SetText(purpleBoxEarnedCountText, Times(level.purpleBoxEarnedCount));
  SetText(binEarnedCountText, Times(level.binEarnedCount));
  SetText(boxEarnedCountText, Times(level.boxEarnedCount));
  // The reward grows with the level and starts at 1 on level 1. With rc_er at 0.5, level 3 gives
  // 0.5 * 2 + 1 = 2, so ten police at 3 gems each show 60.
  const float r = level.rc_er() * static_cast<float>(level.CurrentGameLevel() - 1) + 1.f;
  auto gems = [&](int count, int each) {
    return std::to_string(TruncateToInt(r * static_cast<double>(count) * each)) + "<sprite=0>";
  };
  SetText(policeEarnedGemText, gems(level.policeEarnedCount, 3));
  SetText(enemyEarnedGemText, gems(level.enemyEarnedCount, 5));
  SetText(binEarnedGemText, gems(level.binEarnedCount, 2));
  SetText(boxEarnedGemText, gems(level.boxEarnedCount, 1));
  // Boxes are shown as a plain count, without the level factor.
  SetText(purpleBoxEarnedBoxText, std::to_string(level.purpleBoxEarnedCount));
}

vx::Routine PanelManager::OpenGameOverPanelWithDelay(float delay) {
  co_await vx::WaitForSecondsRealtime(delay);
  GameManager& gm = Gm();
  LevelManager& level = Level();
  CloseAllPanels();
  Show(FadePanel, true);
  Show(takeGemButton, false);
  Show(take3GemButton, false);
  StartCoroutine(OpenTakeGemButtonWithDelay(2.f));
  if (OffersTripledGems())
    Show(take3GemButton, true);
  else
    Show(takeGemButton, true);
  Show(ParentOf(levelCompleteText), false);
  Show(ParentOf(levelFailedText), false);
  Show(GameOverWinFXObject, false);
  const vx::TextArg levelNumber = vx::Count("level", level.CurrentGameLevel());
  if (gm.status == GameStatus::Win) {
    ShowText(levelCompleteText, "game_over.won", {levelNumber});
    Show(ParentOf(levelCompleteText), true);
    Show(GameOverWinFXObject, true);
  } else {
    ShowText(levelFailedText, "game_over.lost", {levelNumber});
    Show(ParentOf(levelFailedText), true);
  }
  Show(GameOverPanel, true);
}

vx::Routine PanelManager::OpenTakeGemButtonWithDelay(float delay) {
  co_await vx::WaitForSecondsRealtime(delay);
  Show(takeGemButton, true);
}

void PanelManager::TakeGemsButtonClick(int multiplier) {
  // The tripled choice banks nothing here and stays on this screen; it only starts the video.
  if (multiplier == 3) {
    Gm().adManager->PlayIncentivizedAd(IncentivizedType::Gemx3Multiplier);
    return;
  }
  Level().TakeGems(multiplier);
  OpenUpgradePanel();
}

void PanelManager::OpenUpgradePanel() {
  GameManager& gm = Gm();
  // How the level ended: continuing may reset the scene and with it the status.
  const GameStatus ended = gm.status;
  CloseAllPanels();
  ContinueButtonClick();
  RefreshUpgradePanel(false, false, false);
  // The review prompt never shares the screen with an interstitial: it waits for the close.
  if (AdPacing::AsksForReview(ended, Level().CurrentGameLevel())) gm.adManager->RequestReviewWhenNoInterstitial();
}

void PanelManager::ContinueButtonClick() {
  GameManager& gm = Gm();
  LevelManager& level = Level();
  if (gm.status == GameStatus::Win) level.SetCurrentGameLevel(level.CurrentGameLevel() + 1);
  const int l = level.CurrentGameLevel();
  if (AdPacing::MayShowInterstitial(gm.status, l, level.rc_fal()) && gm.adManager->IsInterstitialTime()) {
    gm.adManager->ShowInterstitialIfItIsTime();
    return;
  }
  gm.ResetScene();
}

}  // namespace vexa
