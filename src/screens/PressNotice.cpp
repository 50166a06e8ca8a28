/*
 * Words the answer to a press on a grey button and shows it for a moment. The Explain methods read
 * the current GameManager, choose a localized text, mostly a price and what is still missing, and
 * hand it to Show with the panel it belongs to. Show sets the deadline and activates the object;
 * Update hides it at the deadline or once that panel is gone.
 */
#include "screens/PressNotice.h"

#include <algorithm>

#include "game/GameManager.h"
#include "progression/LevelManager.h"
#include "screens/CostumeManager.h"
#include "screens/PanelManager.h"
#include "game/Texts.h"

namespace vexa {

void PressNotice::Show(std::string message, const vx::GameObject* over) {
  if (text) text->text = std::move(message);
  over_ = over;
  // Real time lets a notice run out even over settings opened from the pause screen, where the
  // time scale is 0. A new Show replaces the text and starts the deadline afresh.
  until_ = scene().clock().RealSeconds() + kShowSeconds;
  gameObject().SetActive(true);
}

void PressNotice::ExplainLockedCostume(int id) {
  const GameManager* gm = GameManager::Current;
  if (!gm || !gm->costumeManager || gm->costumeManager->IsCostumeAvailable(id)) return;
  const int price = CostumeManager::costumePrice;
  // Clamped so that a surplus never reads as a negative shortfall: at a price of 100, 70 boxes
  // leave 30 to go and 130 leave 0.
  const int missing = std::max(0, price - gm->levelManager->PurpleBoxCount());
  const vx::Localization& t = Texts();
  Show(t.Text("notice.costume_price", {vx::Count("count", price)}) + "\n" +
           t.Text("notice.more_to_go", {vx::Count("count", missing)}),
       gm->panelManager->ShopPanel);
}

void PressNotice::ExplainUpgrade(bool maxed, const char* maxedId, float cost) {
  const GameManager* gm = GameManager::Current;
  if (!gm) return;
  const vx::Localization& t = Texts();
  // The cap text stands only when `maxed`; below the cap the price and the missing gems replace
  // it.
  std::string why = t.Text(maxedId);
  if (!maxed) {
    const int price = LevelManager::RoundedPrice(cost);
    why = t.Text("notice.gem_price", {vx::ShortCount("count", price)}) + "\n" +
          t.Text("notice.more_to_go", {vx::ShortCount("count", std::max(0, price - gm->levelManager->GemCount()))});
  }
  Show(why, gm->panelManager->HomePanel);
}

void PressNotice::ExplainFireRate() {
  const GameManager* gm = GameManager::Current;
  if (!gm) return;
  const LevelManager& level = *gm->levelManager;
  // A power level of 1 or less is explained ahead of the price, since gems alone would not help. A
  // fire rate at its cap skips this and gets the cap text.
  if (!level.FireRateLevelMaxed() && level.PowerLevel() <= 1)
    Show(Texts().Text("notice.fire_rate_needs_power"), gm->panelManager->HomePanel);
  else
    ExplainUpgrade(level.FireRateLevelMaxed(), "notice.fire_rate_fastest", level.FireRateLevelCost());
}

void PressNotice::ExplainPower() {
  const GameManager* gm = GameManager::Current;
  if (!gm) return;
  const LevelManager& level = *gm->levelManager;
  ExplainUpgrade(level.PowerLevelMaxed(), "notice.power_strongest", level.PowerLevelCost());
}

void PressNotice::ExplainHealth() {
  const GameManager* gm = GameManager::Current;
  if (!gm) return;
  const LevelManager& level = *gm->levelManager;
  ExplainUpgrade(level.HealthLevelMaxed(), "notice.health_highest", level.HealthLevelCost());
}

void PressNotice::Update() {
  if (scene().clock().RealSeconds() >= until_ || !over_ || !over_->activeInHierarchy()) gameObject().SetActive(false);
}

}  // namespace vexa
