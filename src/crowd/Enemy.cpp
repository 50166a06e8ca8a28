/*
 * Each physics step turns the enemy toward the crowd centre, counts down its fire timer and
 * compares its distance ahead along z with two limits. Shots come from PlayerManager's pool and
 * become enemy shots through Bullet::Init. The gun's active flag is the on/off switch: while it is
 * off, a step does nothing at all.
 */
#include "crowd/Enemy.h"

#include "crowd/Bullet.h"
#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "platform/render/components/Animator.h"
#include "progression/LevelManager.h"

namespace vexa {

void Enemy::Awake() {
  if (vx::Transform* h = transform().FindDeep("BulletHole")) bulletHole = h;
  animator = gameObject().GetComponent<vx::Animator>();
}

void Enemy::FixedUpdate() {
  if (!gun || !gun->activeSelf()) return;
  GameManager* gm = GameManager::Current;
  PlayerManager& pm = *gm->playerManager;
  const vx::Vec3 centre = pm.playersCenterPoint;
  vx::Transform& t = transform();
  t.LookAt(centre);
  t.Rotate({0.f, -45.f, 0.f});

  lastFireTimer -= scene().time().fixedDeltaTime;
  const float dz = t.position().z - centre.z;
  if (dz < kIdleDistance) {
    if (animator) animator->SetBool("isIdle", true);
    gun->SetActive(false);
    return;
  }
  if (gm->status == GameStatus::Playing && dz < kFireDistance && lastFireTimer <= 0.f) {
    vx::GameObject* shot = pm.TakeShot(bulletHole ? bulletHole->position() : t.position());
    // Without a shot the timer stays at or below zero, so the next step tries again.
    if (!shot) return;
    if (auto* b = shot->GetComponent<Bullet>()) b->Init(BulletType::Enemy);
    lastFireTimer = gm->levelManager->EnemyAttackRateInterval();
  }
}

}  // namespace vexa
