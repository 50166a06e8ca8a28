#include "track/BuildingBlock.h"

#include "game/GameManager.h"

namespace vexa {

void BuildingBlock::Update() {
  GameManager* gm = GameManager::Current;
  if (!gm) return;
  const vx::Vec3 p = transform().position();
  // Rows on one side start 173.5 apart: a row 116.75 behind jumps two row lengths ahead.
  if (gm->gameZPosition > p.z + 86.75f + 30.f) transform().SetPosition(p + vx::Vec3(0.f, 0.f, 347.f));
}

}  // namespace vexa
