/*
 * Drives one runner by its status on each physics step. A freed runner goes from Falling to
 * Joining, then to Running, or to Dancing if the crowd is full. Running ones take their place from
 * PlayerManager's centre and fire; hits go through TakeDamage to KillPlayer, which takes the
 * runner off the manager's list.
 */
#include "crowd/Player.h"

#include <cmath>

#include "crowd/Bullet.h"
#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/components/Animator.h"
#include "platform/render/components/Renderer.h"
#include "progression/LevelManager.h"
#include "screens/CostumeManager.h"
#include "track/GroundManager.h"
#include "track_objects/TargetEffects.h"

namespace vexa {

namespace {
constexpr float kRunYaw = -45.f;
constexpr float kFallSpeed = 6.f;
constexpr float kJoinSpeed = 12.f;
constexpr float kJoinDistance = 1.f;
constexpr float kDanceHeight = 0.2f;
constexpr float kBonusFireInterval = 0.15f;
// While no finger is down the timer restarts with this short wait, so a new press is answered
// quickly instead of after a full firing interval.
constexpr float kPressPollInterval = 0.03f;
constexpr int kTrapDamage = 100000;
const vx::Vec3 kMuzzle{Player::kMuzzleX, 1.f, Player::kMuzzleZ};
}  // namespace

void Player::Awake() {
  rb = gameObject().GetComponent<vx::Rigidbody>();
  if (vx::Transform* c = transform().Find("Character_Male_Police"))
    renderer = c->gameObject().GetComponent<vx::CharacterRenderer>();
  animator = gameObject().GetComponent<vx::Animator>();
  GameManager* gm = GameManager::Current;
  // Comes after the lookups, so the runner handed over already has its renderer, body and animator
  // fields filled in.
  gm->costumeManager->DressPlayer(*this);
  health = static_cast<float>(gm->levelManager->HealthLevelPoint);
}

void Player::SetAnimatorBool(const char* name, bool value) {
  if (animator) animator->SetBool(name, value);
  if (animator2) animator2->SetBool(name, value);
}

void Player::FixedUpdate() {
  GameManager* gm = GameManager::Current;
  PlayerManager& pm = *gm->playerManager;
  const float dt = scene().time().fixedDeltaTime;
  const vx::Vec3 centre = pm.playersCenterPoint;
  vx::Transform& t = transform();
  switch (status) {
    case PlayerStatus::Running:
      // Set afresh from the centre rather than moved by a step, so steering only has to change the
      // centre and no drift builds up.
      t.SetPosition(centre + positionMarginToCenter + randomDifPosition);
      FireBulletIfTime();
      break;
    case PlayerStatus::Falling: {
      t.SetParent(pm.PolicesContainer(), true);
      vx::Vec3 p = t.position();
      p.y -= kFallSpeed * dt;
      if (p.y <= 0.f) {
        // Clamped to the road, since a step can overshoot: from a height of 0.05, a 0.02 s step
        // drops 0.12.
        p.y = 0.f;
        status = PlayerStatus::Joining;
        if (rb) rb->SetKinematic(true);
        SetAnimatorBool("isTrapped", false);
      }
      t.SetPosition(p);
      if (gm->status == GameStatus::Lose) gm->groundManager->ClearActiveElements(false);
      break;
    }
    case PlayerStatus::Joining: {
      t.SetPosition(vx::MoveTowards(t.position(), centre, kJoinSpeed * dt));
      // LookAt replaces the whole rotation, so the yaw offset has to be applied again after it on
      // each step.
      t.LookAt(centre);
      t.Rotate({0.f, kRunYaw, 0.f});
      const vx::Vec3 p = t.position();
      if (glm::length(p - centre) < kJoinDistance) {
        if (pm.Full()) {
          // No room in the crowd: the freed runner stays behind and cheers.
          StartDancing();
          break;
        }
        // Keeps the spot where the runner arrived. With the centre at (0, 0, 10) and the runner at
        // (0.6, 0, 9.4), the distance is about 0.85 and the margin becomes (0.6, 0, -0.6).
        positionMarginToCenter = p - centre;
        status = PlayerStatus::Running;
        if (rb) rb->SetKinematic(false);
        t.SetRotation(vx::EulerToQuat({0.f, kRunYaw, 0.f}));
        // Reached only after the Full() check, and the status is already Running, so a runner is
        // added here once and not past the cap.
        pm.controlledPlayersList.push_back(this);
        t.SetParent(pm.PolicesContainer(), true);
      }
      break;
    }
    default: break;
  }
}

void Player::FireBulletIfTime() {
  if (status != PlayerStatus::Running) return;
  // Counts down in whole physics steps and drops the remainder: with 0.02 s steps, a 0.15 s
  // interval fires every eighth step, 0.16 s apart.
  lastFireTimer -= scene().time().fixedDeltaTime;
  if (lastFireTimer > 0.f) return;
  GameManager* gm = GameManager::Current;
  LevelManager& lm = *gm->levelManager;
  if (lm.rc_af() > 0 || scene().input().pointerHeld()) {
    PlayerManager& pm = *gm->playerManager;
    vx::GameObject* shot = pm.TakeShot(transform().position() + kMuzzle);
    // The timer is left expired, so the next physics step tries again.
    if (!shot) return;
    if (auto* b = shot->GetComponent<Bullet>()) b->Init(BulletType::Friendly);
    lastFireTimer = lm.IsBonusLevel() ? kBonusFireInterval : lm.FireRateLevelInterval();
  } else {
    lastFireTimer = kPressPollInterval;
  }
}

void Player::StartDancing() {
  status = PlayerStatus::Dancing;
  SetAnimatorBool("isDancing", true);
  vx::Vec3 p = transform().position();
  p.y = kDanceHeight;
  transform().SetPosition(p);
  transform().SetRotation(vx::EulerToQuat({0.f, 180.f, 0.f}));
}

void Player::OnCollisionEnter(const vx::Collision& collision) {
  vx::GameObject* other = collision.gameObject;
  if (!other) return;
  if (other->CompareTag("Bullet")) {
    auto* b = other->GetComponent<Bullet>();
    // Enemy shots count only against runners in the crowd; one still falling, joining or dancing
    // lets them pass. Traps have no such check.
    if (!b || b->type != BulletType::Enemy || status != PlayerStatus::Running) return;
    // Switching the shot off makes Bullet::OnDisable hand it back for reuse.
    other->SetActive(false);
    TakeDamage(1, DamageCause::EnemyShot);
  } else if (other->CompareTag("Trap")) {
    TakeDamage(kTrapDamage, DamageCause::Trap);
  } else {
    return;
  }
  GameManager* gm = GameManager::Current;
  // Looked at after the damage, because a killed runner has left the list by the time TakeDamage
  // returns.
  if (gm->playerManager->controlledPlayersList.empty()) gm->Lose();
}

const char* ToString(DamageCause cause) {
  switch (cause) {
    case DamageCause::EnemyShot: return "enemyShot";
    case DamageCause::Trap: return "trap";
    case DamageCause::Box: return "box";
    case DamageCause::Gate: return "gate";
  }
  return "?";
}

// A killed runner is inactive, so further hits in the same step are ignored. With health 2, a
// first shot leaves 1 and flashes; a second leaves 0 and kills.
void Player::TakeDamage(int dmg, DamageCause cause) {
  if (!gameObject().activeInHierarchy()) return;
  // Set before KillPlayer, so onRunnerRemoved can read the cause from the runner it is given.
  lastHitBy = ToString(cause);
  health -= static_cast<float>(dmg);
  if (health <= 0.f) {
    KillPlayer();
  } else {
    StartCoroutine(DamageFlash());
  }
}

vx::Routine Player::DamageFlash() {
  if (renderer) renderer->material = dmgMat;
  co_await vx::WaitForSecondsRealtime(0.05);
  if (renderer) renderer->material = normalMat;
}

void Player::OnDestroy() {
  // A runner destroyed while still in the crowd (its container cleared under it) must not stay
  // in the list as a dangling entry for the next reset to destroy again.
  if (GameManager::Current && GameManager::Current->playerManager)
    std::erase(GameManager::Current->playerManager->controlledPlayersList, this);
}

void Player::KillPlayer() {
  // The effect plays on where the runner fell; parked with the track so the next reset clears it.
  ReleaseDestroyFX(gameObject());
  GameManager::Current->playerManager->RemoveFromCrowd(this);
  gameObject().SetActive(false);
}

}  // namespace vexa
