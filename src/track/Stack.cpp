/*
 * Compares the segment's z with gameZPosition each frame, first to retire what lies behind, then
 * to open bins ahead.
 */
#include "track/Stack.h"

#include "game/GameManager.h"
#include "track/GroundManager.h"
#include "track_objects/Bin.h"

namespace vexa {

void Stack::Update() {
  GameManager* gm = GameManager::Current;
  if (!gm || !gm->groundManager) return;
  GroundManager& ground = *gm->groundManager;
  const float g = gm->gameZPosition;
  const float z = transform().position().z;

  if (type == StackType::Road) {
    // The five tiles of a road segment cover z to z + 50.
    if (z + 50.f < g) gameObject().SetActive(false);
  } else if (g > z + 20.f) {
    if (type == StackType::Bin) ground.CreateGameElement(ground.activeGameElementCount);
    if (type != StackType::BonusBox) gameObject().SetActive(false);
  }

  // With stackLength 30, a row at z = 125 opens once the play area is past 95. The flag is
  // essential: ShowBinPoints raises the points again on each call.
  if (type == StackType::Bin && !isBinsProcessed && z < g + ground.stackLength) {
    isBinsProcessed = true;
    for (vx::Transform* child : transform().children()) {
      vx::GameObject& obj = child->gameObject();
      if (!obj.CompareTag("Bin")) continue;
      if (auto* bin = obj.GetComponent<Bin>()) bin->ShowBinPoints();
    }
  }
}

}  // namespace vexa
