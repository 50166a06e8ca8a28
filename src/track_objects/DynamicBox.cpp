/*
 * Collisions and triggers share HandleContact, which tells bullets from runners by tag. A bullet
 * is used up and the first one pays by the box's type, which Start may change to purple; a runner
 * outside bonus levels switches the box off and takes damage.
 */
#include "track_objects/DynamicBox.h"

#include "crowd/Player.h"
#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "platform/physics/Collider.h"
#include "platform/render/components/Renderer.h"
#include "progression/LevelManager.h"
#include "track_objects/TargetEffects.h"

namespace vexa {

void DynamicBox::Start() {
  // The draw runs from 0 to 100, so 26 of 101 results, about a quarter, turn purple.
  if (scene().random().Range(0, 101) <= 25) {
    type = EarnedType::PurpleBox;
    if (auto* r = gameObject().GetComponent<vx::Renderer>()) r->material = purpleBoxMaterial;
  }
}

void DynamicBox::OnCollisionEnter(const vx::Collision& collision) {
  if (collision.gameObject) HandleContact(*collision.gameObject);
}

void DynamicBox::OnTriggerEnter(vx::Collider& other) { HandleContact(other.gameObject()); }

void DynamicBox::HandleContact(vx::GameObject& other) {
  if (!gameObject().activeInHierarchy()) return;
  GameManager* gm = GameManager::Current;
  if (other.CompareTag("Bullet")) {
    // A bullet already used up elsewhere must not count as landed twice.
    if (!other.activeInHierarchy()) return;
    other.SetActive(false);
    ++gm->playerManager->shotsLanded;
    // The effect leaves on the first break, so a second shot before removal pays nothing.
    if (ReleaseDestroyFX(gameObject())) {
      StartCoroutine(RemoveWithDelay());
      gm->levelManager->CollectGems(type, 1);
    }
    return;
  }
  if (other.CompareTag("Player") && !gm->levelManager->IsBonusLevel()) {
    // Switched off before the damage, so further contacts stop at the check on top.
    gameObject().SetActive(false);
    if (auto* runner = other.GetComponent<Player>()) runner->TakeDamage(1, DamageCause::Box);
    if (gm->playerManager->controlledPlayersList.empty()) gm->Lose();
  }
}

// Until the wait ends the box stays active and still absorbs bullets.
vx::Routine DynamicBox::RemoveWithDelay() {
  co_await vx::WaitForSecondsRealtime(kRemoveSeconds);
  gameObject().SetActive(false);
}

}  // namespace vexa
