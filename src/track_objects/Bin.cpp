/*
 * Bullets and crashing runners both arrive in OnTriggerEnter and wear the bin down through
 * TakeDamage, which breaks it once the points reach 0 or less. InitBin sets the points and may put
 * a runner inside; ShowBinPoints later scales them by the crowd's size and reveals the label. The
 * DestroyFX child marks a bin that has not paid yet.
 */
#include "track_objects/Bin.h"

#include "crowd/Player.h"
#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "platform/physics/Collider.h"
#include "platform/render/components/Label3D.h"
#include "platform/render/components/Renderer.h"
#include "progression/LevelManager.h"
#include "track_objects/TargetEffects.h"

namespace vexa {

void Bin::Start() { renderer = gameObject().GetComponent<vx::Renderer>(); }

void Bin::InitBin(bool occupied, bool isFirstBin) {
  GameManager* gm = GameManager::Current;
  LevelManager& level = *gm->levelManager;
  // Read in every case: the draw it makes keeps the random sequence the same.
  const float levelPoint = static_cast<float>(level.BinPointByLevel());
  point = isFirstBin ? kFirstBinPoint : levelPoint;
  // Level 1 overrides even kFirstBinPoint, so one point of damage breaks any bin there.
  if (level.CurrentGameLevel() == 1) point = 1.f;
  isOccupied = occupied;
  if (isOccupied) {
    trappedPlayer = gm->playerManager->SpawnTrapped(transform().position());
    if (trappedPlayer) trappedPlayer->transform().SetParent(&transform(), true);
  }
  RefreshPointText();
}

void Bin::ShowBinPoints() {
  GameManager* gm = GameManager::Current;
  const int c = static_cast<int>(gm->playerManager->controlledPlayersList.size());
  // A crowd of 0 or 1 leaves the points unchanged.
  if (c >= 2) {
    const float factor = gm->levelManager->rc_ebprbpc();
    // With 4 points, 3 runners and a factor of 0.5 this gives 4 + 0.5 * 2 * 4 = 8. It builds on
    // the current points, so a second call would raise them again.
    point = point + factor * static_cast<float>(c - 1) * point;
    RefreshPointText();
  }
  if (pointText) pointText->gameObject().SetActive(true);
}

void Bin::RefreshPointText() {
  if (pointText) pointText->text = PointLabel(point);
}

void Bin::TakeDamage(float dmg) {
  point -= dmg;
  RefreshPointText();
  StartCoroutine(HitFlash());
  if (point <= 0.f) DestroyBin();
}

vx::Routine Bin::HitFlash() {
  if (renderer) renderer->material = dmgMat;
  co_await vx::WaitForSecondsRealtime(kFlashSeconds);
  if (renderer) renderer->material = normalMat;
}

void Bin::DestroyBin() {
  // Guards the payout and the release: without the effect child the bin is just switched off.
  if (gameObject().transform().Find("DestroyFX")) {
    GameManager* gm = GameManager::Current;
    gm->levelManager->CollectGems(EarnedType::Bin, 1);
    // The runner must leave the bin before the bin is switched off, or it would go inactive with
    // its parent.
    if (isOccupied && trappedPlayer)
      if (vx::Transform* polices = gm->playerManager->PolicesContainer())
        trappedPlayer->transform().SetParent(polices, true);
    ReleaseDestroyFX(gameObject());
    if (isOccupied && trappedPlayer) trappedPlayer->status = PlayerStatus::Falling;
  }
  gameObject().SetActive(false);
}

void Bin::OnTriggerEnter(vx::Collider& other) {
  vx::GameObject& obj = other.gameObject();
  if (obj.CompareTag("Bullet")) {
    ++GameManager::Current->playerManager->shotsLanded;
    TakeDamage(GameManager::Current->levelManager->PowerLevelDamage());
    obj.SetActive(false);
    return;
  }
  if (!obj.CompareTag("Player") || !gameObject().activeInHierarchy()) return;
  auto* runner = obj.GetComponent<Player>();
  if (!runner) return;
  // The trapped runner sits at the bin's own position and must not count as crashing into it.
  if (isOccupied && runner == trappedPlayer) return;
  if (runner->status != PlayerStatus::Running) return;
  GameManager* gm = GameManager::Current;
  ReleaseDestroyFX(obj);
  gm->playerManager->RemoveFromCrowd(runner);
  obj.SetActive(false);
  // The crowd is checked after the removal, so the last runner's crash loses the game even if it
  // also breaks the bin.
  if (gm->playerManager->controlledPlayersList.empty()) gm->Lose();
  TakeDamage(1.f);
}

}  // namespace vexa
