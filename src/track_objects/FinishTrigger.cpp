/*
 * A collider tagged Player wins the level only while the status is Playing; without a current
 * manager nothing happens.
 */
#include "track_objects/FinishTrigger.h"

#include "game/GameManager.h"
#include "platform/physics/Collider.h"

namespace vexa {

void FinishTrigger::OnTriggerEnter(vx::Collider& other) {
  GameManager* gm = GameManager::Current;
  if (other.gameObject().CompareTag("Player") && gm && gm->status == GameStatus::Playing) gm->Win();
}

}  // namespace vexa
