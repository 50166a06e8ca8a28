#pragma once
// Collision shapes. A collider joins the physics world while it is enabled on an active object
// and leaves it at once when either goes off. Without a Rigidbody on its object or an ancestor
// it is static: it moves only when its transform does. Shapes scale with the transform's
// lossy scale. Fields may be edited at any time: a write that changes one tells the world, which
// applies it before the next step.
#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Watched.h"

namespace vx {

class Rigidbody;
class PhysicsWorld;

enum class ColliderShape : std::uint8_t { Box, Sphere, Capsule };

class Collider : public Component {
 public:
  ~Collider() override;

  Watched<Vec3, Collider> center{*this, Vec3(0.f)};  // in the object's local space
  Watched<bool, Collider> isTrigger{*this, false};   // reports overlaps, never pushes

  virtual ColliderShape shape() const = 0;
  // The rigid body this collider moves with (on its object or the nearest ancestor), or null.
  Rigidbody* attachedRigidbody() const;
  // Whether the collider is in the physics world right now.
  bool inWorld() const;

  struct State;  // the world's bookkeeping

 protected:
  Collider();
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  template <class, class>
  friend class Watched;
  void FieldChanged();
  std::unique_ptr<State> state_;
};

class BoxCollider : public Collider {
 public:
  Watched<Vec3, Collider> size{*this, Vec3(1.f)};  // full edge lengths
  ColliderShape shape() const override { return ColliderShape::Box; }
};

class SphereCollider : public Collider {
 public:
  Watched<float, Collider> radius{*this, 0.5f};
  ColliderShape shape() const override { return ColliderShape::Sphere; }
};

class CapsuleCollider : public Collider {
 public:
  Watched<float, Collider> radius{*this, 0.5f};
  Watched<float, Collider> height{*this, 2.f};  // end to end, including both caps
  Watched<int, Collider> direction{*this, 1};   // the long axis: 0 = x, 1 = y, 2 = z
  ColliderShape shape() const override { return ColliderShape::Capsule; }
};

}  // namespace vx
