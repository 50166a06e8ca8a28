#pragma once
// One shot in flight. It only moves and expires; whatever it touches decides what the hit does.
#include "platform/core/Scene.h"
#include "shared/GameTypes.h"

namespace vx {
struct Material;
}

namespace vexa {

class Bullet : public vx::Behaviour {
 public:
  static constexpr float kFriendlySpeed = 22.f;
  static constexpr float kFriendlyRange = 20.f;
  static constexpr float kFriendlyBonusRange = 15.f;
  static constexpr float kEnemyRange = 30.f;

  BulletType type = BulletType::Friendly;
  float distanceTravelled = 0.f;
  float bulletSpeed = 0.f;
  const vx::Material* enemyBulletMat = nullptr;
  const vx::Material* bonusBulletMat = nullptr;
  // Collision layers of the two kinds of shot, set by the template: only enemy shots meet runners.
  int friendlyLayer = 0;
  int enemyLayer = 0;

  // Called once the shot stands where it starts.
  void Init(BulletType t);
  // Back to a fresh shot's state before it flies again (taken while switched off).
  void Rearm();
  void FixedUpdate() override;
  void OnDisable() override;

  // Where an enemy shot fired on this level aims, k units ahead of the crowd centre.
  static int EnemyAimLeadMin(int level);

 private:
  bool bonus_ = false;  // friendly shots on bonus levels fly shorter
  const vx::Material* friendlyMat_ = nullptr;  // the template's own, kept before Init changes it
};

}  // namespace vexa
