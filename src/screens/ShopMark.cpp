/*
 * Shows or hides the shop button's mark, deciding anew on each Update whether the purple boxes
 * cover the costume price and a costume is still locked.
 */
#include "screens/ShopMark.h"

#include "game/GameManager.h"
#include "progression/LevelManager.h"
#include "screens/CostumeManager.h"
#include "screens/PanelManager.h"

namespace vexa {

bool ShopMark::CostumeForSale() {
  const GameManager* gm = GameManager::Current;
  if (!gm || !gm->levelManager || !gm->costumeManager) return false;
  if (gm->levelManager->PurpleBoxCount() < CostumeManager::costumePrice) return false;
  // Ids run from 1 through kCostumeButtons, and the first locked one settles the answer.
  for (int id = 1; id <= PanelManager::kCostumeButtons; ++id)
    if (!gm->costumeManager->IsCostumeAvailable(id)) return true;
  return false;
}

void ShopMark::Update() {
  if (mark) mark->SetActive(CostumeForSale());
}

}  // namespace vexa
