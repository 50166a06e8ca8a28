#include "crowd/Bullet.h"

#include <vector>

#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "platform/physics/Collider.h"
#include "platform/render/components/Renderer.h"
#include "progression/LevelManager.h"

namespace vexa {

int Bullet::EnemyAimLeadMin(int level) {
  if (level >= 22) return 8;
  if (level >= 17) return 6;
  if (level >= 12) return 3;
  return 0;
}

void Bullet::Init(BulletType t) {
  if (auto* r = gameObject().GetComponent<vx::MeshRenderer>(); r && !friendlyMat_) friendlyMat_ = r->material;
  type = t;
  GameManager* gm = GameManager::Current;
  LevelManager& lm = *gm->levelManager;
  if (type == BulletType::Enemy) {
    const int level = lm.CurrentGameLevel();
    vx::Vec3 aim = gm->playerManager->playersCenterPoint;
    if (level > 7) aim.z += static_cast<float>(scene().random().Range(EnemyAimLeadMin(level), 11));
    transform().LookAt(aim);
    if (auto* r = gameObject().GetComponent<vx::MeshRenderer>()) r->material = enemyBulletMat;
    bulletSpeed = lm.EnemyBulletSpeed();
    if (gameObject().layer != enemyLayer) {
      // Off and on again, so the physics world takes the shot in on its new layer.
      std::vector<vx::Collider*> on;
      for (const auto& c : gameObject().components())
        if (auto* col = dynamic_cast<vx::Collider*>(c.get()); col && col->enabled()) on.push_back(col);
      for (vx::Collider* col : on) col->SetEnabled(false);
      gameObject().layer = enemyLayer;
      for (vx::Collider* col : on) col->SetEnabled(true);
    }
  } else {
    bonus_ = lm.IsBonusLevel();
    if (bonus_) {
      if (auto* r = gameObject().GetComponent<vx::MeshRenderer>()) r->material = bonusBulletMat;
    }
  }
}

void Bullet::Rearm() {
  type = BulletType::Friendly;
  distanceTravelled = 0.f;
  bulletSpeed = 0.f;
  bonus_ = false;
  // Switched off, so the colliders join the world on this layer when the shot goes on again.
  gameObject().layer = friendlyLayer;
  if (auto* r = gameObject().GetComponent<vx::MeshRenderer>(); r && friendlyMat_) r->material = friendlyMat_;
}

void Bullet::OnDisable() {
  // Only a shot that switched itself off is spent; one going with its container or the scene is not.
  if (gameObject().activeSelf() || gameObject().destroyed()) return;
  if (GameManager* gm = GameManager::Current; gm && gm->playerManager) gm->playerManager->ReturnShot(gameObject());
}

void Bullet::FixedUpdate() {
  const float dt = scene().time().fixedDeltaTime;
  vx::Transform& t = transform();
  if (type == BulletType::Enemy) {
    vx::Vec3 dir = t.forward();
    dir.y = 0.f;  // stays at the muzzle's height; no rescale, so it covers less ground when aimed down
    t.SetPosition(t.position() + dir * dt * bulletSpeed);
    distanceTravelled += dt * bulletSpeed;
    if (distanceTravelled >= kEnemyRange) gameObject().SetActive(false);
  } else {
    t.SetPosition(t.position() + t.forward() * dt * kFriendlySpeed);
    distanceTravelled += dt * kFriendlySpeed;
    if (distanceTravelled >= (bonus_ ? kFriendlyBonusRange : kFriendlyRange)) gameObject().SetActive(false);
  }
}

}  // namespace vexa
