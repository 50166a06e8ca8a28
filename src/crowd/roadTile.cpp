/*
 * Turns presses and drags on a road tile into sideways movement of the crowd centre. The pressed
 * tile becomes the manager's dragTile and remembers the last pointer x; if it is switched off
 * mid-drag, it passes that x and its sensitivity to the manager, which carries on.
 */
#include "crowd/roadTile.h"

#include <algorithm>

#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "screens/PanelManager.h"

namespace vexa {

void roadTile::Awake() {
  const float width = scene().screenSize().x;
  // Units per pixel: 9.6 / 1080 is about 0.0089, so a full-width drag covers 9.6 units at any
  // resolution. With no width, the default stays.
  if (width > 0.f) xSensitivity = widthSensRatio / width;
}

float roadTile::Drag(PlayerManager& players, vx::Scene& scene, float mouseXLast, float sensitivity) {
  const float delta = scene.input().pointerPosition().x - mouseXLast;
  vx::Vec3& c = players.playersCenterPoint;
  c.x = std::clamp(c.x + delta * sensitivity, -kCentreLimit, kCentreLimit);
  // Returned even when the centre was clamped, so dragging back from the edge moves the crowd at
  // once.
  return scene.input().pointerPosition().x;
}

void roadTile::OnPointerDown() {
  GameManager* gm = GameManager::Current;
  const vx::Vec2 p = scene().input().pointerPosition();
  if (gm->status == GameStatus::Waiting && gm->panelManager->HomePanel->activeSelf() &&
      p.y < scene().screenSize().y / kStartBandDivisor)
    gm->Play();
  MouseXDelta = 0.f;
  MouseXLast = p.x;
  gm->playerManager->dragTile = this;
}

void roadTile::OnPointerHeld() {
  PlayerManager& pm = *GameManager::Current->playerManager;
  MouseXDelta = scene().input().pointerPosition().x - MouseXLast;
  MouseXLast = Drag(pm, scene(), MouseXLast, xSensitivity);
  MouseXDelta = 0.f;
}

void roadTile::OnDisable() {
  GameManager* gm = GameManager::Current;
  if (!gm || !gm->playerManager || gm->playerManager->dragTile != this) return;
  PlayerManager& pm = *gm->playerManager;
  pm.dragTile = nullptr;
  // Passed road switches off while the finger may still be dragging: hand the drag on.
  if (!gameObject().destroyed() && scene().input().pointerHeld()) pm.HandOnDrag(MouseXLast, xSensitivity);
}

void roadTile::OnDestroy() {
  GameManager* gm = GameManager::Current;
  if (gm && gm->playerManager && gm->playerManager->dragTile == this) gm->playerManager->dragTile = nullptr;
}

}  // namespace vexa
