// Building Bullet objects from colliders and bodies, and keeping their settings current.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsInternal.h"

namespace vx {

// ---------------------------------------------------------------------------------------------
// Bodies

void PhysicsWorld::Impl::RecordShape(Collider& c, const Vec3& scale) {
  auto& s = *c.state_;
  // This is the snapshot ShapeEdited compares with, so it is taken at each build; otherwise the
  // same edit would be found again. Both must agree on the slots of dims: a box uses all three, a
  // sphere keeps its radius in x, a capsule its radius in x and height in y.
  s.kind = c.shape();
  s.direction = 1;
  switch (s.kind) {
    case ColliderShape::Box: s.dims = static_cast<BoxCollider&>(c).size; break;
    case ColliderShape::Sphere: s.dims = Vec3(static_cast<SphereCollider&>(c).radius.get(), 0.f, 0.f); break;
    case ColliderShape::Capsule: {
      auto& cap = static_cast<CapsuleCollider&>(c);
      s.dims = Vec3(cap.radius.get(), cap.height.get(), 0.f);
      s.direction = cap.direction;
      break;
    }
  }
  s.center = c.center;
  s.trigger = c.isTrigger;
  s.scale = scale;
}

void PhysicsWorld::Impl::PlaceStatic(Collider& c) {
  auto& s = *c.state_;
  auto b = std::make_unique<Body>();
  const Vec3 scale = c.transform().lossyScale();
  b->ownObject = std::make_unique<btCollisionObject>();
  b->object = b->ownObject.get();
  b->shape = MakeShape(c, glm::abs(scale));
  b->object->setCollisionShape(b->shape.get());
  b->object->setUserPointer(b.get());
  b->colliders = {&c};
  b->frame = &c.transform();
  // The centre keeps the scale's sign while the shape uses its absolute value: at scale (-2, 1, 1)
  // a centre of (1, 0, 0) lands at x = -2 and the box is twice as wide.
  b->offset = c.center.get() * scale;
  b->trigger = c.isTrigger;
  b->serial = s.serial;
  b->object->setWorldTransform(FramePose(*b->frame, b->offset));
  RecordShape(c, scale);
  b->fresh = true;
  // Moving the pointer leaves the Body at the same address, so the user pointer set above stays
  // valid.
  s.own = std::move(b);
  s.body = s.own.get();
  s.attached = nullptr;
  Track(*s.body);
  AddToWorld(*s.body);
}

void PhysicsWorld::Impl::ApplyBodySettings(Rigidbody& rb) {
  auto& s = *rb.state_;
  btRigidBody& bt = *s.bt;
  // Records the fields as written, before any clamping below, so that SettingsEdited reports a
  // change just once.
  s.kinematic = rb.isKinematic;
  s.gravity = rb.useGravity;
  s.mass = rb.mass;
  // A drag of 1 ends up as a damping of 1 - 1/e, about 0.63; a negative one counts as 0.
  s.drag = rb.drag;
  s.angularDrag = rb.angularDrag;
  // Read before setMassProps, which sets Bullet's static flag for a zero mass; writing this value
  // back afterwards undoes that.
  int flags = bt.getCollisionFlags();
  if (s.kinematic) {
    bt.setMassProps(0.f, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  } else {
    // Zero or negative mass would make a dynamic body immovable or invalid in Bullet, so it counts
    // as 1.
    const float m = rb.mass > 0.f ? rb.mass : 1.f;
    btVector3 inertia(0, 0, 0);
    // Inertia depends on the shape, which is why Rebuild calls BuildMain before this method.
    if (s.main && !s.main->empty && s.main->shape)
      s.main->shape->calculateLocalInertia(m, inertia);
    else
      inertia = btVector3(0.1f, 0.1f, 0.1f) * m;  // a small ball's, for a body without colliders
    bt.setMassProps(m, inertia);
    flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
  }
  bt.setCollisionFlags(flags);
  bt.updateInertiaTensor();
  // Without this flag Bullet would give the body the world's gravity when it is added, overriding
  // useGravity.
  bt.setFlags(bt.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  bt.setGravity(s.gravity && !s.kinematic ? world->getGravity() : btVector3(0, 0, 0));
  // Drag is a rate per second; Bullet wants the fraction of velocity lost per second.
  bt.setDamping(1.f - std::exp(-std::max(0.f, s.drag)), 1.f - std::exp(-std::max(0.f, s.angularDrag)));
  if (s.main) NoteRestless(*s.main);
}

void PhysicsWorld::Impl::RefreshSettings(Rigidbody& rb) {
  if (!SettingsEdited(rb)) return;
  auto& s = *rb.state_;
  // Compared before ApplyBodySettings, which overwrites the recorded value.
  const bool kinematicChanged = rb.isKinematic != s.kinematic;
  Body* main = s.main.get();
  const bool wasIn = main && main->inWorld;
  // A kinematic switch takes the body out under its old settings and puts it back under the new
  // ones. Mass, drag and gravity edits are applied in place, and a body that was outside the world
  // stays outside.
  if (kinematicChanged && wasIn) RemoveFromWorld(*main);
  ApplyBodySettings(rb);
  if (kinematicChanged && wasIn) {
    AddToWorld(*main);
    if (!rb.isKinematic) {
      s.bt->activate(true);
    } else {
      // From here the body follows its transform; start without a velocity.
      s.bt->setLinearVelocity(btVector3(0, 0, 0));
      s.bt->setAngularVelocity(btVector3(0, 0, 0));
      SetPose(*main, true);
    }
  }
}

void PhysicsWorld::Impl::SetPose(Body& b, bool teleport) {
  const btTransform pose = FramePose(*b.frame, b.offset);
  b.object->setWorldTransform(pose);
  // Bullet derives a kinematic body's velocity from the gap between its interpolation pose and its
  // world pose: 0.1 units in a 0.02 s step read as 5 units per second. Setting both poses closes
  // the gap, so a teleport pushes nothing with a false speed.
  if (teleport) {
    b.object->setInterpolationWorldTransform(pose);
    b.object->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    b.object->setInterpolationAngularVelocity(btVector3(0, 0, 0));
  }
}

// The order matters: colliders are gathered before the old parts go, the shape exists before the
// settings need its inertia, the pose uses the offset BuildMain chose, and riders come last
// because AddRiders looks at how the main body was filed.
void PhysicsWorld::Impl::Rebuild(Rigidbody& rb) {
  auto& s = *rb.state_;
  s.dirty = false;
  if (!s.registered) return;
  const std::vector<Collider*> cols = GatherColliders(rb);
  ReleaseParts(rb, cols);

  // With no colliders at all both lists stay empty, and the main body is built as an empty one,
  // not as a trigger.
  std::vector<Collider*> solids, triggers;
  for (Collider* c : cols) (c->isTrigger ? triggers : solids).push_back(c);
  // A body of triggers only is itself a trigger; otherwise its triggers ride along.
  BuildMain(rb, solids.empty() ? triggers : solids, solids.empty() && !triggers.empty());
  Body& m = *s.main;

  const bool dynamic = !rb.isKinematic;
  const bool atRest = s.bt->getLinearVelocity().isZero() && s.bt->getAngularVelocity().isZero();
  ApplyBodySettings(rb);
  SetPose(m, true);
  m.fresh = true;
  Touch(m);  // the next push clears fresh
  AddToWorld(m);
  if (dynamic) {
    // Only the first placement may start asleep, and only without a velocity set beforehand; any
    // later rebuild wakes the body, since its shape may have changed under whatever rested on it.
    if (!s.everInWorld && rb.startAsleep && atRest && !m.empty)
      s.bt->forceActivationState(ISLAND_SLEEPING);  // resting walls cost nothing until hit
    else
      s.bt->activate(true);
  }
  s.everInWorld = true;
  if (!solids.empty()) AddRiders(rb, triggers);
}

std::vector<Collider*> PhysicsWorld::Impl::GatherColliders(Rigidbody& rb) const {
  // Colliders on the body's object and on children without a body of their own.
  std::vector<Collider*> cols;
  // Depth first, the body's own object before its children; this order becomes the compound's
  // child order. The lambda takes itself as a parameter in order to recurse.
  auto gather = [&](auto& self, GameObject& o) -> void {
    for (const auto& comp : o.components())
      if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->state_ && c->state_->registered) cols.push_back(c);
    for (Transform* child : o.transform().children()) {
      bool own = false;
      for (const auto& comp : child->gameObject().components())
        if (auto* r = dynamic_cast<Rigidbody*>(comp.get()); r && r->state_->registered) own = true;
      // A child with a registered body keeps its whole subtree; one whose body is not registered
      // is searched like any other child.
      if (!own) self(self, child->gameObject());
    }
  };
  gather(gather, rb.gameObject());
  return cols;
}

void PhysicsWorld::Impl::ReleaseParts(Rigidbody& rb, const std::vector<Collider*>& cols) {
  // The old shape and riders go; colliders that no longer belong here are placed again.
  auto& s = *rb.state_;
  std::vector<Collider*> old;
  if (s.main) {
    RemoveFromWorld(*s.main);
    old = s.main->colliders;
  }
  for (Body* r : s.riders) {
    RemoveFromWorld(*r);
    Untrack(*r);
    // Fetched first, because own.reset() below destroys r together with its collider list.
    Collider* c = r->colliders[0];
    old.push_back(c);
    c->state_->body = nullptr;
    c->state_->own.reset();
  }
  s.riders.clear();
  for (Collider* c : cols) {
    auto& cs = *c->state_;
    cs.pending = false;  // placed here; the pending list skips it
    // The collider may come from another rigid body or have been static, where rb is null; either
    // way it leaves that Body before joining this one.
    if (cs.body && cs.body->rb != &rb) DetachCollider(*c);
  }
  for (Collider* c : old) {
    auto& cs = *c->state_;
    if (std::find(cols.begin(), cols.end(), c) != cols.end()) continue;
    cs.body = nullptr;
    cs.attached = nullptr;
    // An unregistered collider only loses its pointers. The pending check keeps one from being
    // queued twice.
    if (cs.registered && !cs.pending) {
      cs.pending = true;
      pending.push_back(c);
    }
  }
}

void PhysicsWorld::Impl::BuildMain(Rigidbody& rb, const std::vector<Collider*>& mainCols, bool trigger) {
  auto& s = *rb.state_;
  // The main Body is made once and reused by later rebuilds, so pointers to it survive a change of
  // shape.
  if (!s.main) {
    s.main = std::make_unique<Body>();
    s.main->object = s.bt.get();
    s.main->rb = &rb;
    s.main->mainBody = true;
    s.main->frame = &rb.transform();
    s.bt->setUserPointer(s.main.get());
    Track(*s.main);
  }
  Body& m = *s.main;
  m.serial = s.serial;
  m.colliders = mainCols;
  m.trigger = trigger;
  m.empty = mainCols.empty();
  m.childShapes.clear();
  std::unique_ptr<btCollisionShape> shape;
  m.compound = false;
  m.offset = Vec3(0.f);
  if (m.empty) {
    s.bt->setCollisionShape(s.emptyShape.get());
  } else if (mainCols.size() == 1 && &mainCols[0]->gameObject() == &rb.gameObject()) {
    // A single collider on the body's own object shares its rotation, so an offset is enough and
    // Bullet's origin, the centre of mass, moves to the collider's centre. A collider on a child
    // may be turned against the body and needs the compound below, whose origin stays at the
    // body's transform.
    Collider& c = *mainCols[0];
    const Vec3 scale = c.transform().lossyScale();
    shape = MakeShape(c, glm::abs(scale));
    m.offset = c.center.get() * scale;
    RecordShape(c, scale);
    s.bt->setCollisionShape(shape.get());
  } else {
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(mainCols.size()));
    // Brings world poses into the body's space: with no rotation, a body at x = 10 and a part at x
    // = 12 give a child at x = 2.
    const btTransform inv = FramePose(rb.transform(), Vec3(0.f)).inverse();
    for (Collider* c : mainCols) {
      const Vec3 scale = c->transform().lossyScale();
      auto child = MakeShape(*c, glm::abs(scale));
      compound->addChildShape(inv * FramePose(c->transform(), c->center.get() * scale), child.get());
      // The compound holds bare pointers, so the Body owns the parts. ColliderAt relies on
      // children and colliders having the same order.
      m.childShapes.push_back(std::move(child));
      RecordShape(*c, scale);
    }
    m.compound = true;
    shape = std::move(compound);
    s.bt->setCollisionShape(shape.get());
  }
  // The old shape is freed here, after Bullet's body has been given the new one. An empty body
  // ends with a null shape, which ApplyBodySettings checks for.
  m.shape = std::move(shape);
  for (Collider* c : mainCols) {
    c->state_->body = &m;
    c->state_->attached = &rb;
  }
  // The set of parts may differ from the last build, so the watched transforms are renewed.
  Rewatch(m);
}

void PhysicsWorld::Impl::AddRiders(Rigidbody& rb, const std::vector<Collider*>& riders) {
  auto& s = *rb.state_;
  for (Collider* c : riders) {
    auto& cs = *c->state_;
    auto b = std::make_unique<Body>();
    const Vec3 scale = c->transform().lossyScale();
    b->ownObject = std::make_unique<btCollisionObject>();
    b->object = b->ownObject.get();
    b->shape = MakeShape(*c, glm::abs(scale));
    b->object->setCollisionShape(b->shape.get());
    b->object->setUserPointer(b.get());
    // Kinematic, because its pose is set from its own transform and not by the solver.
    b->object->setCollisionFlags(b->object->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    b->colliders = {c};
    b->rb = &rb;
    b->frame = &c->transform();
    b->offset = c->center.get() * scale;
    b->trigger = true;
    b->serial = cs.serial;
    SetPose(*b, true);
    RecordShape(*c, scale);
    b->fresh = true;
    cs.own = std::move(b);
    cs.body = cs.own.get();
    cs.attached = &rb;
    Track(*cs.body);
    AddToWorld(*cs.body);
    // A plain pointer: the collider's state owns the Body, so ReleaseParts must empty this list
    // when it frees them.
    s.riders.push_back(cs.body);
  }
  // The main body was added before the riders were listed, so how it was filed did not take them
  // into account.
  if (!riders.empty() && s.main->query) {
    // Riders follow a body through Bullet: the body goes there too.
    RemoveFromWorld(*s.main);
    AddToWorld(*s.main);
  }
}

}  // namespace vx
