/*
 * Shows the crowd's size in a label that follows the crowd's centre while a run is played and
 * runners remain.
 */
#include "screens/CrowdCounter.h"

#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "platform/render/components/Label3D.h"
#include "shared/ShortNumber.h"

namespace vexa {

void CrowdCounter::Update() {
  const GameManager* gm = GameManager::Current;
  if (!label || !gm || !gm->playerManager) return;
  const std::size_t n = gm->playerManager->controlledPlayersList.size();
  const bool show = gm->status == GameStatus::Playing && n > 0;
  // An empty text hides the number; the label then keeps its last position.
  label->text = show ? ShortNumber(static_cast<long long>(n)) : std::string();
  if (show) transform().SetPosition(gm->playerManager->playersCenterPoint + offset);
}

}  // namespace vexa
