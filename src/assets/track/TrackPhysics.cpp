/*
 * Attaches colliders and rigid bodies to game objects: each function adds one component to the
 * object it is given and sets its fields in place. Shapes and bodies are added by separate calls,
 * so an object can have a trigger volume without a body.
 */
#include "assets/track/TrackPhysics.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace vexa::assets {

void AddBoxShape(vx::GameObject& obj, const vx::Vec3& center, const vx::Vec3& size, bool isTrigger) {
  auto& c = obj.AddComponent<vx::BoxCollider>();
  c.center = center;
  c.size = size;
  c.isTrigger = isTrigger;
}

void AddSphereShape(vx::GameObject& obj, const vx::Vec3& center, float radius, bool isTrigger) {
  auto& c = obj.AddComponent<vx::SphereCollider>();
  c.center = center;
  c.radius = radius;
  c.isTrigger = isTrigger;
}

// Gravity is switched off along with the kinematic flag, so neither forces nor falling move the
// object.
void AddKinematicBody(vx::GameObject& obj) {
  auto& rb = obj.AddComponent<vx::Rigidbody>();
  rb.isKinematic = true;
  rb.useGravity = false;
}

// Only the mass is set; gravity and the kinematic flag keep the component's defaults.
void AddDynamicBody(vx::GameObject& obj, float mass) {
  auto& rb = obj.AddComponent<vx::Rigidbody>();
  rb.mass = mass;
}

}  // namespace vexa::assets
