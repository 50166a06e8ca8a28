/*
 * Runs a block's life from set-up to break. InitBlock sets the points and mounts a shooter as a
 * child, then trigger contacts drive the rest. A friendly bullet goes through TakeDamage, which
 * updates the label, starts a flash and at zero points calls DestroyBlock. A running player is
 * instead taken out of the crowd, and an empty crowd loses the game.
 */
#include "track_objects/EnemyBlock.h"

#include "crowd/Bullet.h"
#include "crowd/Enemy.h"
#include "crowd/Player.h"
#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "platform/physics/Collider.h"
#include "platform/render/components/Label3D.h"
#include "platform/render/components/Renderer.h"
#include "progression/LevelManager.h"
#include "track_objects/TargetEffects.h"

namespace vexa {

namespace {
// Null for a missing child, which HitFlash then skips.
vx::Renderer* RendererOf(vx::Transform* t) { return t ? t->gameObject().GetComponent<vx::Renderer>() : nullptr; }
}  // namespace

void EnemyBlock::Start() {
  renderer1 = gameObject().GetComponent<vx::Renderer>();
  renderer2 = RendererOf(transform().Find("WoodVertical"));
  renderer3 = RendererOf(transform().Find("WoodHorizontal"));
}

void EnemyBlock::InitBlock(int p) {
  point = static_cast<float>(p);
  RefreshPointText();
  vx::GameObject* shooter = scene().Instantiate(enemyTemplate, vx::Vec3(0.f), vx::Identity());
  if (!shooter) return;
  shooter->transform().SetParent(&transform(), true);
  shooter->transform().SetLocalPosition({0.f, 0.f, 0.4f});
  enemy = shooter->GetComponent<Enemy>();
}

void EnemyBlock::RefreshPointText() {
  if (pointText) pointText->text = PointLabel(point);
}

void EnemyBlock::TakeDamage(float dmg) {
  // A broken block ignores further hits, so it pays only once.
  if (point <= 0.f) return;
  // May go below zero: 1.5 points less 2 leaves -0.5, which still breaks the block.
  point -= dmg;
  RefreshPointText();
  StartCoroutine(HitFlash());
  if (point <= 0.f) DestroyBlock();
}

vx::Routine EnemyBlock::HitFlash() {
  for (vx::Renderer* r : {renderer1, renderer2, renderer3})
    if (r) r->material = dmgMat;
  co_await vx::WaitForSecondsRealtime(kFlashSeconds);
  if (renderer1) renderer1->material = normalMat1;
  if (renderer2) renderer2->material = normalMat2;
  if (renderer3) renderer3->material = normalMat3;
}

void EnemyBlock::DestroyBlock() {
  // Both effects must be detached before the block is switched off, or they would go dark with it.
  ReleaseDestroyFX(gameObject());
  if (enemy) ReleaseDestroyFX(enemy->gameObject());
  gameObject().SetActive(false);
  GameManager::Current->levelManager->CollectGems(EarnedType::Enemy, 1);
}

void EnemyBlock::OnTriggerEnter(vx::Collider& other) {
  vx::GameObject& obj = other.gameObject();
  if (obj.CompareTag("Bullet")) {
    auto* shot = obj.GetComponent<Bullet>();
    if (!shot || shot->type != BulletType::Friendly) return;
    ++GameManager::Current->playerManager->shotsLanded;
    TakeDamage(GameManager::Current->levelManager->PowerLevelDamage());
    obj.SetActive(false);
    return;
  }
  if (!obj.CompareTag("Player")) return;
  // The block's own shooter is its child and must not count as a runner crashing into it.
  if (enemy && &obj == &enemy->gameObject()) return;
  auto* runner = obj.GetComponent<Player>();
  if (!runner || runner->status != PlayerStatus::Running) return;
  GameManager* gm = GameManager::Current;
  // A runner with no DestroyFX child left stays in the crowd.
  if (ReleaseDestroyFX(obj)) {
    gm->playerManager->RemoveFromCrowd(runner);
    obj.SetActive(false);
  }
  if (gm->playerManager->controlledPlayersList.empty()) gm->Lose();
}

}  // namespace vexa
