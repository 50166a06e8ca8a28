#include "screens/PressNotice.h"

#include <algorithm>

#include "game/GameManager.h"
#include "progression/LevelManager.h"
#include "screens/CostumeManager.h"
#include "screens/PanelManager.h"
#include "shared/ShortNumber.h"

namespace vexa {

void PressNotice::Show(std::string message, const vx::GameObject* over) {
  if (text) text->text = std::move(message);
  over_ = over;
  until_ = scene().clock().RealSeconds() + kShowSeconds;
  gameObject().SetActive(true);
}

void PressNotice::ExplainLockedCostume(int id) {
  const GameManager* gm = GameManager::Current;
  if (!gm || !gm->costumeManager || gm->costumeManager->IsCostumeAvailable(id)) return;
  const int price = CostumeManager::costumePrice;
  const int missing = std::max(0, price - gm->levelManager->PurpleBoxCount());
  Show("NEEDS " + std::to_string(price) + " PURPLE BOXES\n" + std::to_string(missing) + " MORE TO GO",
       gm->panelManager->ShopPanel);
}

void PressNotice::ExplainUpgrade(bool maxed, const char* maxedText, float cost) {
  const GameManager* gm = GameManager::Current;
  if (!gm) return;
  std::string why = maxedText;
  if (!maxed) {
    const int price = LevelManager::RoundedPrice(cost);
    why = "NEEDS " + ShortNumber(price) + " <sprite=0>\n" +
          ShortNumber(std::max(0, price - gm->levelManager->GemCount())) + " MORE TO GO";
  }
  Show(why, gm->panelManager->HomePanel);
}

void PressNotice::ExplainFireRate() {
  const GameManager* gm = GameManager::Current;
  if (!gm) return;
  const LevelManager& level = *gm->levelManager;
  if (!level.FireRateLevelMaxed() && level.PowerLevel() <= 1)
    Show("UPGRADE POWER FIRST\nTO UNLOCK FIRE RATE", gm->panelManager->HomePanel);
  else
    ExplainUpgrade(level.FireRateLevelMaxed(), "FIRE RATE IS AT\nITS FASTEST", level.FireRateLevelCost());
}

void PressNotice::ExplainPower() {
  const GameManager* gm = GameManager::Current;
  if (!gm) return;
  const LevelManager& level = *gm->levelManager;
  ExplainUpgrade(level.PowerLevelMaxed(), "POWER IS AT\nITS STRONGEST", level.PowerLevelCost());
}

void PressNotice::ExplainHealth() {
  const GameManager* gm = GameManager::Current;
  if (!gm) return;
  const LevelManager& level = *gm->levelManager;
  ExplainUpgrade(level.HealthLevelMaxed(), "HEALTH IS AT\nITS HIGHEST", level.HealthLevelCost());
}

void PressNotice::Update() {
  if (scene().clock().RealSeconds() >= until_ || !over_ || !over_->activeInHierarchy()) gameObject().SetActive(false);
}

}  // namespace vexa
