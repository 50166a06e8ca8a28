#pragma once
// One runner: its place in the crowd, its shots, a freed prisoner's drop and walk to the crowd,
// the dance at the finish, hits and death.
#include "platform/core/Scene.h"
#include "shared/GameTypes.h"

namespace vx {
class Animator;
class Renderer;
class Rigidbody;
struct Material;
}  // namespace vx

namespace vexa {

// What hurt a runner; tools count deaths by it.
enum class DamageCause { EnemyShot, Trap, Box, Gate };
const char* ToString(DamageCause cause);

class Player : public vx::Behaviour {
 public:
  // A gate that removes runners takes them whatever their health.
  static constexpr int kGateDamage = 1000000;
  // Where a runner's shots leave it: a little left of it and a little ahead.
  static constexpr float kMuzzleX = -0.2f, kMuzzleZ = 0.85f;

  PlayerStatus status = PlayerStatus::Idle;
  float lastFireTimer = 0.f;
  vx::Vec3 positionMarginToCenter{0.f};
  vx::Vec3 randomDifPosition{0.f};
  float health = 1.f;
  vx::Animator* animator = nullptr;
  vx::Animator* animator2 = nullptr;  // set by the template
  const vx::Material* dmgMat = nullptr;
  const vx::Material* normalMat = nullptr;
  vx::Renderer* renderer = nullptr;
  vx::Rigidbody* rb = nullptr;
  // What last hurt this runner ("enemyShot", "trap", "box", "gate"); null when nothing did,
  // as when a bin or an enemy block takes it. Read by tools that count deaths.
  const char* lastHitBy = nullptr;

  void FireBulletIfTime();
  void StartDancing();
  void TakeDamage(int dmg, DamageCause cause);
  void KillPlayer();
  // Sets a flag on both animation controllers.
  void SetAnimatorBool(const char* name, bool value);

  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  void OnCollisionEnter(const vx::Collision& collision) override;

 private:
  vx::Routine DamageFlash();
};

}  // namespace vexa
