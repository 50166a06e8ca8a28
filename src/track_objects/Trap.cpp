/*
 * Moves the child "Sphere" on each physics step in the way trapIndex picks: sliding along x,
 * swinging round z or turning round y. Init has to run first, since it finds the moving parts;
 * without them FixedUpdate returns early.
 */
#include "track_objects/Trap.h"

#include "game/GameManager.h"
#include "progression/LevelManager.h"

namespace vexa {

float Trap::relativeTrapSpeed() const {
  const LevelManager& level = *GameManager::Current->levelManager;
  const int relative = level.CurrentRelativeLevel;
  // Relative level 1 gives 0.5 and any other nonzero one 0.25, so a slider at xSpeed 5 covers 2.5
  // units a second instead of 3.5.
  if (level.rc_rle() != 0 && relative != 0) return relative == 1 ? 0.5f : 0.25f;
  return 0.7f;
}

void Trap::Init(int index, float x, float z) {
  trapIndex = index;
  trapX = x;
  trapZ = z;
  trapActiveElement = nullptr;
  trap2ActiveHammerHead = nullptr;
  if (index < 0 || index > 2) return;
  vx::Transform* sphere = transform().Find("Sphere");
  if (!sphere) return;
  trapActiveElement = &sphere->gameObject();
  if (index == 1)
    if (vx::Transform* head = sphere->Find("HeadCube")) trap2ActiveHammerHead = &head->gameObject();
}

void Trap::FixedUpdate() {
  if (!trapActiveElement) return;
  const float s = relativeTrapSpeed();
  const float dt = scene().time().fixedDeltaTime;
  vx::Transform& part = trapActiveElement->transform();
  switch (trapIndex) {
    case 0: {
      part.SetPosition(part.position() + vx::Vec3(xSpeed * s * dt, 0.f, 0.f));
      const float x = part.position().x;
      // Reversing only while heading outwards keeps a part still past the limit after a shorter
      // step from flipping back and sticking there.
      if (xSpeed > 0.f && x >= kSlideLimit)
        xSpeed = -xSpeed;
      else if (xSpeed < 0.f && x <= -kSlideLimit)
        xSpeed = -xSpeed;
      break;
    }
    case 1: {
      if (!trap2ActiveHammerHead) return;
      const vx::Vec3 e = part.localEulerAngles();
      part.SetLocalEulerAngles({e.x, e.y, e.z + zRotSpeed * s * dt * 0.7f});
      const float headX = trap2ActiveHammerHead->transform().position().x;
      // The swing is bounded by the head's world x, not by the angle.
      if (zRotSpeed > 0.f && headX <= -kSwingLimit)
        zRotSpeed = -zRotSpeed;
      else if (zRotSpeed < 0.f && headX >= kSwingLimit)
        zRotSpeed = -zRotSpeed;
      break;
    }
    case 2: {
      const vx::Vec3 e = part.localEulerAngles();
      part.SetLocalEulerAngles({e.x, e.y + zRotSpeed * s * dt * -0.5f, e.z});
      break;
    }
    default: break;
  }
}

}  // namespace vexa
