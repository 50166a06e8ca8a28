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

void PressNotice::ExplainFireRate() {
  const GameManager* gm = GameManager::Current;
  if (!gm) return;
  const LevelManager& level = *gm->levelManager;
  std::string why;
  if (level.FireRateLevelMaxed())
    why = "FIRE RATE IS AT\nITS FASTEST";
  else if (level.PowerLevel() <= 1)
    why = "UPGRADE POWER FIRST\nTO UNLOCK FIRE RATE";
  else {
    const int cost = LevelManager::RoundedPrice(level.FireRateLevelCost());
    why = "NEEDS " + ShortNumber(cost) + " <sprite=0>\n" + ShortNumber(std::max(0, cost - level.GemCount())) +
          " MORE TO GO";
  }
  Show(why, gm->panelManager->HomePanel);
}

void PressNotice::Update() {
  if (scene().clock().RealSeconds() >= until_ || !over_ || !over_->activeInHierarchy()) gameObject().SetActive(false);
}

}  // namespace vexa
