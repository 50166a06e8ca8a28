/*
 * Ties collider components to the physics world and turns their fields into Bullet shapes.
 * Enabling registers a collider with its scene's world, and disabling or destroying it takes it
 * out again. A field write in between only marks the collider's Body, so the new shape is built
 * later by the world. MakeShape and FramePose hold the size and pose rules that static colliders,
 * rigid bodies and riding triggers share.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Scene.h"
#include "platform/physics/PhysicsInternal.h"

namespace vx {

// Defined here because State is only declared in the header, and unique_ptr needs the full type to
// delete it.
Collider::Collider() = default;

Collider::~Collider() {
  if (state_ && state_->registered && state_->world) state_->world->impl_->Unregister(*this);
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Of(scene())) w->impl_->Register(*this);
}

void Collider::OnDisable() {
  if (state_ && state_->registered && state_->world) state_->world->impl_->Unregister(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  // Once placed, the recorded body is the answer, even if the hierarchy has changed since the last
  // placement.
  if (state_ && state_->registered && !state_->pending && state_->body) return state_->attached;
  // Not placed yet: the same rule the world will apply.
  for (const Transform* t = &transform(); t; t = t->parent())
    for (const auto& c : t->gameObject().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

void Collider::FieldChanged() {
  // A collider still waiting for its Body needs no mark: its fields are read when it is built.
  if (state_ && state_->registered && state_->body) state_->world->impl_->Touch(*state_->body);
}

bool Collider::inWorld() const { return state_ && state_->body && state_->body->inWorld; }

namespace {
float Largest(const Vec3& v) { return std::max(v.x, std::max(v.y, v.z)); }
constexpr float kMinExtent = 1e-4f;
}  // namespace

std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, const Vec3& s) {
  switch (c.shape()) {
    case ColliderShape::Box: {
      const Vec3 size = static_cast<const BoxCollider&>(c).size.get();
      // The floor keeps a flat box from having no thickness: size (2, 0, 1) at scale 1 gives
      // halves (1, 0.0001, 0.5).
      const Vec3 half = glm::max(glm::abs(size) * s * 0.5f, Vec3(kMinExtent));
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      // The margin sits inside the box; small boxes need a smaller one to keep their size.
      box->setMargin(std::min(0.04f, 0.5f * std::min(half.x, std::min(half.y, half.z))));
      return box;
    }
    case ColliderShape::Sphere: {
      // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, 3, 2)
      // becomes 1.5.
      const float r = std::max(std::abs(static_cast<const SphereCollider&>(c).radius) * Largest(s), kMinExtent);
      return std::make_unique<btSphereShape>(r);
    }
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      const int axis = std::clamp(cap.direction.get(), 0, 2);
      float across = 0.f;
      for (int i = 0; i < 3; ++i)
        if (i != axis) across = std::max(across, s[i]);
      // Radius 0.5 and height 2 along y at scale (1, 2, 3) give r = 1.5, h = 4 and a straight part
      // of 1. If h is below 2r the straight part is 0 and a ball of radius r remains.
      const float r = std::max(std::abs(cap.radius) * across, kMinExtent);
      const float h = std::abs(cap.height) * s[axis];
      const float straight = std::max(0.f, h - 2.f * r);  // Bullet measures between the cap centres
      if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, straight);
      if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, straight);
      return std::make_unique<btCapsuleShape>(r, straight);
    }
  }
  return nullptr;
}

// The offset is turned with the frame but not scaled, so callers multiply the centre by the scale
// first.
btTransform FramePose(const Transform& t, const Vec3& offset) {
  const Quat r = t.rotation();
  return btTransform(ToBt(r), ToBt(t.position() + r * offset));
}

}  // namespace vx
