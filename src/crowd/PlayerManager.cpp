/*
 * Owns the crowd's list and centre, builds runners and shots, and recycles spent shots. The
 * centre's z follows GameManager's clock while its x comes from dragging, and running Players
 * place themselves around it. ResetScene calls ClearPlayers and then SpawnPlayers; Play later
 * calls RunPlayer to set the idle runners moving. The lists hold plain pointers, so a runner or
 * shot must be taken out before its object is destroyed.
 */
#include "crowd/PlayerManager.h"

#include <algorithm>

#include "crowd/Bullet.h"
#include "crowd/Player.h"
#include "crowd/roadTile.h"
#include "game/GameManager.h"
#include "platform/render/components/Animator.h"
#include "progression/LevelManager.h"

namespace vexa {

namespace {
constexpr float kRunYaw = -45.f;
constexpr float kFormationHalfWidth = 0.95f;
constexpr float kTrappedHeight = 2.15f;
}  // namespace

void PlayerManager::Awake() {
  // The list starts empty with the object; nothing is cleared at Start, so the order of the
  // managers' Start calls cannot drop the first level's crowd.
  controlledPlayersList.reserve(64);
}

void PlayerManager::Start() {}

vx::Transform* PlayerManager::FindContainer(const char* name, vx::GameObject*& cache) {
  // A failed search leaves the cache null, so the next call looks again.
  if (!cache) cache = scene().Find(name);
  return cache ? &cache->transform() : nullptr;
}

vx::Transform* PlayerManager::PolicesContainer() { return FindContainer("Polices", polices_); }
vx::Transform* PlayerManager::BulletsContainer() { return FindContainer("Bullets", bullets_); }

vx::GameObject* PlayerManager::TakeShot(const vx::Vec3& position) {
  ++shotsFired;
  while (!spareShots_.empty()) {
    vx::GameObject* shot = spareShots_.back();
    spareShots_.pop_back();
    auto* b = shot->GetComponent<Bullet>();
    // Such an entry is dropped for good. If a shot was returned twice, its second entry is found
    // active after the first was handed out, and skipping it keeps one shot from being given to
    // two shooters.
    if (!b || shot->activeSelf()) continue;
    // Rearmed and placed while still off, so it becomes active with fresh state at its new
    // position. The caller then calls Init to choose the kind of shot.
    b->Rearm();
    shot->transform().SetPositionAndRotation(position, vx::Identity());
    shot->SetActive(true);
    return shot;
  }
  vx::GameObject* shot = scene().Instantiate(bulletTemplate, vx::Vec3(0.f), vx::Identity());
  if (!shot) return nullptr;
  shot->transform().SetPosition(position);
  shot->transform().SetParent(BulletsContainer(), true);
  return shot;
}

void PlayerManager::ReturnShot(vx::GameObject& shot) { spareShots_.push_back(&shot); }

void PlayerManager::SpawnPlayers(int count) {
  // Cut to the room left: with 295 runners a request for 20 gives 5, and a full crowd gives 0 and
  // returns below. The size is made signed first, because an unsigned subtraction would wrap to a
  // huge number instead of going negative.
  count = static_cast<int>(std::min<long long>(count, kCrowdCap - static_cast<long long>(controlledPlayersList.size())));
  if (count < 1) return;
  GameManager* gm = GameManager::Current;
  const bool waiting = gm->status == GameStatus::Waiting;
  const bool bonus = gm->levelManager->IsBonusLevel();
  vx::Transform* polices = PolicesContainer();
  for (int i = 0; i < count; ++i) {
    vx::GameObject* obj = scene().Instantiate(playerTemplate, playersCenterPoint, vx::Identity());
    if (!obj) return;
    auto* p = obj->GetComponent<Player>();
    // Once play has begun RunPlayer will not come again for these runners, so they start running
    // here. While waiting they stay Idle until Play.
    if (!waiting) {
      obj->transform().SetLocalEulerAngles({0.f, kRunYaw, 0.f});
      p->status = PlayerStatus::Running;
      p->SetAnimatorBool("isRunning", true);
    } else {
      p->status = PlayerStatus::Idle;
    }
    controlledPlayersList.push_back(p);
    obj->transform().SetParent(polices, true);
    // The first runner of a batch keeps a zero offset and stands on the centre; the others scatter
    // up to 0.95 to each side and along the road.
    if (i >= 1) {
      const float x = scene().random().Range(-kFormationHalfWidth, kFormationHalfWidth);
      const float z = scene().random().Range(-kFormationHalfWidth, kFormationHalfWidth);
      p->randomDifPosition = {x, 0.f, z};
      obj->transform().SetLocalPosition(p->randomDifPosition);
    }
    if (bonus) {
      if (vx::Transform* fx = obj->transform().Find("Divine_FX")) fx->gameObject().SetActive(true);
    }
  }
}

void PlayerManager::ClearPlayers() {
  // Taken out first: destroying a runner outside a frame frees it at once.
  std::vector<Player*> list = std::move(controlledPlayersList);
  controlledPlayersList = {};
  // Player::OnDestroy erases the runner from controlledPlayersList. With the runners moved to a
  // local list, that cannot disturb this loop.
  for (auto it = list.rbegin(); it != list.rend(); ++it) scene().Destroy(&(*it)->gameObject());
  // FixedUpdate leaves the centre alone while the list is empty, so it has to be reset here.
  playersCenterPoint = vx::Vec3(0.f);
}

void PlayerManager::RunPlayer() {
  playersCenterPoint.x = 0.f;
  const int health = GameManager::Current->levelManager->HealthLevel();
  // At most HealthLevel runners start, the number ResetScene asked for. A zero or negative level
  // gives 0 instead of wrapping to a huge unsigned count.
  const std::size_t n =
      std::min<std::size_t>(controlledPlayersList.size(), health > 0 ? std::size_t(health) : 0);
  for (std::size_t i = 0; i < n; ++i) {
    Player* p = controlledPlayersList[i];
    p->transform().SetLocalEulerAngles({0.f, kRunYaw, 0.f});
    p->status = PlayerStatus::Running;
    p->SetAnimatorBool("isRunning", true);
  }
}

void PlayerManager::DancePlayers() {
  // StartDancing never changes the list, but copy anyway: a dance must not depend on it.
  const std::vector<Player*> list = controlledPlayersList;
  for (Player* p : list) p->StartDancing();
}

// The runner is not added to the crowd list here; it adds itself when it reaches the centre in its
// Joining state, if there is room.
Player* PlayerManager::SpawnTrapped(const vx::Vec3& pos) {
  vx::GameObject* obj = scene().Instantiate(playerTemplate, pos + vx::Vec3(0.f, kTrappedHeight, 0.f),
                                            vx::EulerToQuat({0.f, 180.f, 0.f}));
  if (!obj) return nullptr;
  auto* p = obj->GetComponent<Player>();
  p->status = PlayerStatus::Trapped;
  p->SetAnimatorBool("isTrapped", true);
  // A random starting point keeps prisoners from moving in unison.
  if (p->animator) p->animator->ForceNormalizedTime(scene().random().Range(0.1f, 1.f));
  if (p->animator2) p->animator2->ForceNormalizedTime(scene().random().Range(0.1f, 1.f));
  return p;
}

bool PlayerManager::RemoveFromCrowd(const Player* p) {
  auto it = std::find(controlledPlayersList.begin(), controlledPlayersList.end(), p);
  if (it == controlledPlayersList.end()) return false;
  controlledPlayersList.erase(it);
  // Called after the erase, so the listener sees the shortened list while the runner object still
  // exists. A second removal returns false above and is not reported again.
  if (onRunnerRemoved) onRunnerRemoved(*p);
  return true;
}

void PlayerManager::FixedUpdate() {
  if (!controlledPlayersList.empty()) playersCenterPoint.z = GameManager::Current->gameZPosition;
}

void PlayerManager::HandOnDrag(float mouseXLast, float xSensitivity) {
  handedDrag_ = true;
  handedMouseXLast_ = mouseXLast;
  handedSensitivity_ = xSensitivity;
}

void PlayerManager::Update() {
  if (!handedDrag_) return;
  const vx::Input& in = scene().input();
  // A new press belongs to whatever it lands on; a lifted finger ends the drag.
  if (!in.pointerHeld() || in.pointerPressedThisFrame()) {
    handedDrag_ = false;
    return;
  }
  // Keeps the new pointer x, so the next frame measures only fresh movement.
  handedMouseXLast_ = roadTile::Drag(*this, scene(), handedMouseXLast_, handedSensitivity_);
}

}  // namespace vexa
