#include "assets/crowd/CrowdPhysics.h"

#include "assets/track/PhysicsLayers.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace vexa::assets {

void AddRunnerPhysics(vx::GameObject& runner) {
  runner.layer = kLayerPlayer;
  auto& body = runner.AddComponent<vx::Rigidbody>();
  // The runner is placed by the game every step; physics only reports what it touches.
  body.useGravity = false;
  body.startAsleep = false;
  body.mass = 5.f;
  body.drag = 20.f;
  body.angularDrag = 50.f;
  auto& c = runner.AddComponent<vx::CapsuleCollider>();
  // Thin enough that a runner lined up to shoot one box column does not brush the next one.
  c.radius = kRunnerRadius;
  c.height = kRunnerHeight;
  c.center = {0.f, kRunnerHeight / 2.f, 0.f};
}

void AddShotPhysics(vx::GameObject& shot) {
  shot.layer = kLayerFriendlyShot;
  auto& c = shot.AddComponent<vx::SphereCollider>();
  // The shot object is scaled by 10, so this is 0.15 in the world.
  c.radius = 0.015f;
}

int FriendlyShotLayer() { return kLayerFriendlyShot; }
int EnemyShotLayer() { return kLayerEnemyShot; }

}  // namespace vexa::assets
