#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/physics/PhysicsInternal.h"

namespace vx {

namespace {

Body* BodyOf(const btCollisionObject* o) { return o ? static_cast<Body*>(o->getUserPointer()) : nullptr; }


}  // namespace

// Broadphase: which pairs are worth tracking at all. Replaces Bullet's group/mask test, whose
// defaults drop kinematic-vs-kinematic and kinematic-vs-static pairs (no trigger would fire).
class VxFilter : public btOverlapFilterCallback {
 public:
  explicit VxFilter(const PhysicsWorld::Impl& w) : w_(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const Body* a = BodyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Body* b = BodyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    return a && b && w_.Allows(*a, *b);
  }

 private:
  const PhysicsWorld::Impl& w_;
};

// Narrowphase and solver: the same rules, plus the per-pair choice of pushing or only reporting.
class VxDispatcher : public btCollisionDispatcher {
 public:
  VxDispatcher(btCollisionConfiguration* config, const PhysicsWorld::Impl& w) : btCollisionDispatcher(config), w_(w) {}
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (!a->isActive() && !b->isActive()) return false;
    const Body* ba = BodyOf(a);
    const Body* bb = BodyOf(b);
    return ba && bb && w_.Allows(*ba, *bb);
  }
  bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override {
    if (!a->hasContactResponse() || !b->hasContactResponse()) return false;
    const Body* ba = BodyOf(a);
    const Body* bb = BodyOf(b);
    return ba && bb && w_.Pushes(*ba, *bb);
  }

 private:
  const PhysicsWorld::Impl& w_;
};

// ---------------------------------------------------------------------------------------------
// World setup

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<VxDispatcher>(config.get(), *this);
  filter = std::make_unique<VxFilter>(*this);
  broadphase = std::make_unique<btDbvtBroadphase>();
  // Pairs are found once per step for all moved proxies together, not per moved proxy.
  broadphase->m_deferedcollide = true;
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  world->setGravity(btVector3(0.f, -9.81f, 0.f));
  // Sleeping and static objects keep their bounds; we refresh the ones we move.
  world->setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
  for (Body* b : live)
    if (b->inWorld) {
      if (b->isMain())
        world->removeRigidBody(static_cast<btRigidBody*>(b->object));
      else
        world->removeCollisionObject(b->object);
      b->inWorld = false;
    }
  // Components outlive the world only when it is replaced; leave them cleanly unregistered.
  for (auto& [serial, c] : colliders) {
    auto& s = *c->state_;
    s.registered = s.pending = false;
    s.world = nullptr;
    s.body = nullptr;
    s.attached = nullptr;
    s.own.reset();
  }
  for (auto& [serial, rb] : bodies) {
    auto& s = *rb->state_;
    s.registered = s.dirty = false;
    s.world = nullptr;
    s.riders.clear();
    s.main.reset();
    s.bt->setCollisionShape(s.emptyShape.get());
  }
}

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Install(Scene& scene) {
  if (PhysicsWorld* w = Of(scene)) return *w;
  auto owned = std::make_unique<PhysicsWorld>(scene);
  PhysicsWorld& w = *owned;
  scene.SetPhysics(std::move(owned));
  // Components enabled before the world existed join it now, bodies first.
  scene.ForEachObject([&](GameObject& o) {
    for (const auto& c : o.components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->isActiveAndEnabled()) w.impl_->Register(*rb);
  });
  scene.ForEachObject([&](GameObject& o) {
    for (const auto& c : o.components())
      if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->isActiveAndEnabled()) w.impl_->Register(*col);
  });
  return w;
}

PhysicsWorld* PhysicsWorld::Of(Scene& scene) { return dynamic_cast<PhysicsWorld*>(scene.physics()); }

Vec3 PhysicsWorld::gravity() const { return FromBt(impl_->world->getGravity()); }

void PhysicsWorld::SetGravity(const Vec3& g) {
  impl_->world->setGravity(ToBt(g));
  for (Body* b : impl_->live)
    if (b->isMain()) impl_->ApplyBodySettings(*b->rb);
}

// ---------------------------------------------------------------------------------------------
// Rules

bool PhysicsWorld::Impl::Allows(const Body& a, const Body& b) const {
  if (a.empty || b.empty) return false;
  if (a.rb && a.rb == b.rb) return false;  // parts of one body never touch each other
  // Two static solids never raise anything; a trigger or a rigid body on either side does.
  if (!a.rb && !b.rb && !a.trigger && !b.trigger) return false;
  return owner.layers_.Get(a.layer, b.layer) != PairMode::Ignore;
}

bool PhysicsWorld::Impl::Pushes(const Body& a, const Body& b) const {
  if (a.trigger || b.trigger) return false;
  if (!IsDynamic(a) && !IsDynamic(b)) return false;
  return owner.layers_.Get(a.layer, b.layer) == PairMode::Solid;
}

bool PhysicsWorld::Impl::NoResponse(const Body& b) const {
  // A body that may never push stays out of the solver entirely and wakes nothing it touches.
  return b.trigger || b.empty || owner.layers_.IsReportOnlyLayer(b.currentLayer());
}

// ---------------------------------------------------------------------------------------------
// Registration

void PhysicsWorld::Impl::Register(Collider& c) {
  if (!c.state_) c.state_ = std::make_unique<Collider::State>();
  auto& s = *c.state_;
  if (s.registered) return;
  s.world = &owner;
  s.registered = true;
  s.serial = nextSerial++;
  colliders[s.serial] = &c;
  s.pending = true;
  pending.push_back(&c);
}

void PhysicsWorld::Impl::Unregister(Collider& c) {
  auto& s = *c.state_;
  if (!s.registered) return;
  s.registered = false;
  colliders.erase(s.serial);
  DropPairsOf(s.serial);
  if (s.pending) {
    s.pending = false;
    pending.erase(std::remove(pending.begin(), pending.end(), &c), pending.end());
  }
  DetachCollider(c);
  s.world = nullptr;
}

void PhysicsWorld::Impl::Register(Rigidbody& rb) {
  auto& s = *rb.state_;
  if (s.registered) return;
  s.world = &owner;
  s.registered = true;
  s.serial = nextSerial++;
  s.everInWorld = false;
  bodies[s.serial] = &rb;
  ++rbEpoch;
  MarkDirty(rb);
}

void PhysicsWorld::Impl::Unregister(Rigidbody& rb) {
  auto& s = *rb.state_;
  if (!s.registered) return;
  s.registered = false;
  bodies.erase(s.serial);
  ++rbEpoch;
  if (s.dirty) {
    s.dirty = false;
    dirty.erase(std::remove(dirty.begin(), dirty.end(), &rb), dirty.end());
  }
  std::vector<Collider*> members;
  if (s.main) {
    RemoveFromWorld(*s.main);
    members = s.main->colliders;
    Untrack(*s.main);
    s.main.reset();
  }
  for (Body* r : s.riders) {
    RemoveFromWorld(*r);
    Untrack(*r);
    Collider* c = r->colliders[0];
    members.push_back(c);
    c->state_->own.reset();
  }
  s.riders.clear();
  s.bt->setCollisionShape(s.emptyShape.get());
  // Its colliders stay: they belong to an outer body now, or become static.
  for (Collider* c : members) {
    auto& cs = *c->state_;
    cs.body = nullptr;
    cs.attached = nullptr;
    if (cs.registered && !cs.pending) {
      cs.pending = true;
      pending.push_back(c);
    }
  }
  s.world = nullptr;
}

void PhysicsWorld::Impl::MarkDirty(Rigidbody& rb) {
  auto& s = *rb.state_;
  if (!s.registered || s.dirty) return;
  s.dirty = true;
  dirty.push_back(&rb);
}

Rigidbody* PhysicsWorld::Impl::AttachedNow(Collider& c) {
  // Moved colliders are asked every step; the answer can only change when the parent chain does
  // or a body joins or leaves, so the last answer is kept with what it was found from.
  auto& s = *c.state_;
  if (s.attachEpoch == rbEpoch) {
    std::size_t i = 0;
    const Transform* t = &c.transform();
    for (; t && i < s.chain.size() && s.chain[i] == t; t = t->parent()) ++i;
    if (!t && i == s.chain.size()) return s.attachedFound;
  }
  s.chain.clear();
  for (const Transform* t = &c.transform(); t; t = t->parent()) s.chain.push_back(t);
  s.attachEpoch = rbEpoch;
  s.attachedFound = FindAttached(c);
  return s.attachedFound;
}

Rigidbody* PhysicsWorld::Impl::FindAttached(const Collider& c) const {
  for (const Transform* t = &c.transform(); t; t = t->parent())
    for (const auto& comp : t->gameObject().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->state_->registered) return rb;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Bodies

void PhysicsWorld::Impl::Track(Body& b) {
  b.listIndex = live.size();
  live.push_back(&b);
}

void PhysicsWorld::Impl::Untrack(Body& b) {
  if (b.listIndex >= live.size() || live[b.listIndex] != &b) return;
  live[b.listIndex] = live.back();
  live[b.listIndex]->listIndex = b.listIndex;
  live.pop_back();
}

void PhysicsWorld::Impl::AddToWorld(Body& b) {
  if (b.inWorld) return;
  b.layer = b.currentLayer();
  int flags = b.object->getCollisionFlags();
  if (NoResponse(b))
    flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  else
    flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
  b.object->setCollisionFlags(flags);
  if (b.isMain()) {
    auto* body = static_cast<btRigidBody*>(b.object);
    const int state = body->getActivationState();
    world->addRigidBody(body);
    if (b.rb->state_->kinematic)
      body->forceActivationState(DISABLE_DEACTIVATION);
    else
      body->forceActivationState(state == DISABLE_DEACTIVATION ? ACTIVE_TAG : state);
  } else {
    world->addCollisionObject(b.object);
    // Riding triggers follow a body and stay awake. Static colliders sleep (nothing is computed
    // between two sleepers) from their second step on: the first looks at everything they
    // appeared in, sleeping bodies included.
    b.object->forceActivationState(b.rb ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    b.movedThisStep = !b.rb;
  }
  b.inWorld = true;
}

void PhysicsWorld::Impl::RemoveFromWorld(Body& b) {
  if (!b.inWorld) return;
  WakeTouching(b.object);
  if (b.isMain())
    world->removeRigidBody(static_cast<btRigidBody*>(b.object));
  else
    world->removeCollisionObject(b.object);
  b.inWorld = false;
}

void PhysicsWorld::Impl::WakeTouching(const btCollisionObject* obj) {
  // Whatever rested on a leaving object would otherwise hang in the air asleep.
  const int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;
    const btCollisionObject* other = nullptr;
    if (m->getBody0() == obj) other = m->getBody1();
    if (m->getBody1() == obj) other = m->getBody0();
    if (other && !other->isStaticOrKinematicObject()) const_cast<btCollisionObject*>(other)->activate();
  }
}

void PhysicsWorld::Impl::DetachCollider(Collider& c) {
  auto& s = *c.state_;
  if (!s.body) return;
  Body* b = s.body;
  if (s.own) {
    RemoveFromWorld(*s.own);
    Untrack(*s.own);
    if (b->rb) {
      auto& riders = b->rb->state_->riders;
      riders.erase(std::remove(riders.begin(), riders.end(), b), riders.end());
    }
    s.own.reset();
  } else if (b->rb) {
    // Part of a body's shape: the body leaves the world now and comes back rebuilt.
    RemoveFromWorld(*b);
    b->colliders.erase(std::remove(b->colliders.begin(), b->colliders.end(), &c), b->colliders.end());
    MarkDirty(*b->rb);
  }
  s.body = nullptr;
  s.attached = nullptr;
}

bool PhysicsWorld::Impl::IsDynamic(const Body& b) { return b.isMain() && !b.rb->state_->kinematic && !b.empty; }

void PhysicsWorld::Impl::RecordShape(Collider& c, const Vec3& scale) {
  auto& s = *c.state_;
  s.kind = c.shape();
  s.direction = 1;
  switch (s.kind) {
    case ColliderShape::Box: s.dims = static_cast<BoxCollider&>(c).size; break;
    case ColliderShape::Sphere: s.dims = Vec3(static_cast<SphereCollider&>(c).radius, 0.f, 0.f); break;
    case ColliderShape::Capsule: {
      auto& cap = static_cast<CapsuleCollider&>(c);
      s.dims = Vec3(cap.radius, cap.height, 0.f);
      s.direction = cap.direction;
      break;
    }
  }
  s.center = c.center;
  s.trigger = c.isTrigger;
  s.scale = scale;
}

bool PhysicsWorld::Impl::ShapeEdited(const Collider& c) {
  const auto& s = *c.state_;
  if (c.shape() != s.kind || c.center != s.center || c.isTrigger != s.trigger) return true;
  switch (s.kind) {
    case ColliderShape::Box: return static_cast<const BoxCollider&>(c).size != s.dims;
    case ColliderShape::Sphere: return static_cast<const SphereCollider&>(c).radius != s.dims.x;
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      return cap.radius != s.dims.x || cap.height != s.dims.y || cap.direction != s.direction;
    }
  }
  return false;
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
  b->offset = c.center * scale;
  b->trigger = c.isTrigger;
  b->serial = s.serial;
  b->object->setWorldTransform(FramePose(*b->frame, b->offset));
  RecordShape(c, scale);
  b->fresh = true;
  s.own = std::move(b);
  s.body = s.own.get();
  s.attached = nullptr;
  Track(*s.body);
  AddToWorld(*s.body);
}

void PhysicsWorld::Impl::ApplyBodySettings(Rigidbody& rb) {
  auto& s = *rb.state_;
  btRigidBody& bt = *s.bt;
  s.kinematic = rb.isKinematic;
  s.gravity = rb.useGravity;
  s.mass = rb.mass;
  s.drag = rb.drag;
  s.angularDrag = rb.angularDrag;
  int flags = bt.getCollisionFlags();
  if (s.kinematic) {
    bt.setMassProps(0.f, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  } else {
    const float m = rb.mass > 0.f ? rb.mass : 1.f;
    btVector3 inertia(0, 0, 0);
    if (s.main && !s.main->empty && s.main->shape)
      s.main->shape->calculateLocalInertia(m, inertia);
    else
      inertia = btVector3(0.1f, 0.1f, 0.1f) * m;  // a small ball's, for a body without colliders
    bt.setMassProps(m, inertia);
    flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
  }
  bt.setCollisionFlags(flags);
  bt.updateInertiaTensor();
  bt.setFlags(bt.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  bt.setGravity(s.gravity && !s.kinematic ? world->getGravity() : btVector3(0, 0, 0));
  // Drag is a rate per second; Bullet wants the fraction of velocity lost per second.
  bt.setDamping(1.f - std::exp(-std::max(0.f, s.drag)), 1.f - std::exp(-std::max(0.f, s.angularDrag)));
}

void PhysicsWorld::Impl::RefreshSettings(Rigidbody& rb) {
  auto& s = *rb.state_;
  const bool kinematicChanged = rb.isKinematic != s.kinematic;
  if (!kinematicChanged && rb.useGravity == s.gravity && rb.mass == s.mass && rb.drag == s.drag &&
      rb.angularDrag == s.angularDrag)
    return;
  Body* main = s.main.get();
  const bool wasIn = main && main->inWorld;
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
  if (teleport) {
    b.object->setInterpolationWorldTransform(pose);
    b.object->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    b.object->setInterpolationAngularVelocity(btVector3(0, 0, 0));
  }
}

void PhysicsWorld::Impl::Rebuild(Rigidbody& rb) {
  auto& s = *rb.state_;
  s.dirty = false;
  if (!s.registered) return;

  // Colliders on the body's object and on children without a body of their own.
  std::vector<Collider*> cols;
  auto gather = [&](auto& self, GameObject& o) -> void {
    for (const auto& comp : o.components())
      if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->state_ && c->state_->registered) cols.push_back(c);
    for (Transform* child : o.transform().children()) {
      bool own = false;
      for (const auto& comp : child->gameObject().components())
        if (auto* r = dynamic_cast<Rigidbody*>(comp.get()); r && r->state_->registered) own = true;
      if (!own) self(self, child->gameObject());
    }
  };
  gather(gather, rb.gameObject());

  std::vector<Collider*> old;
  if (s.main) {
    RemoveFromWorld(*s.main);
    old = s.main->colliders;
  }
  for (Body* r : s.riders) {
    RemoveFromWorld(*r);
    Untrack(*r);
    Collider* c = r->colliders[0];
    old.push_back(c);
    c->state_->body = nullptr;
    c->state_->own.reset();
  }
  s.riders.clear();
  for (Collider* c : cols) {
    auto& cs = *c->state_;
    cs.pending = false;  // placed here; the pending list skips it
    if (cs.body && cs.body->rb != &rb) DetachCollider(*c);
  }
  for (Collider* c : old) {
    auto& cs = *c->state_;
    if (std::find(cols.begin(), cols.end(), c) != cols.end()) continue;
    cs.body = nullptr;
    cs.attached = nullptr;
    if (cs.registered && !cs.pending) {
      cs.pending = true;
      pending.push_back(c);
    }
  }

  std::vector<Collider*> solids, triggers;
  for (Collider* c : cols) (c->isTrigger ? triggers : solids).push_back(c);
  const std::vector<Collider*>& mainCols = solids.empty() ? triggers : solids;

  if (!s.main) {
    s.main = std::make_unique<Body>();
    s.main->object = s.bt.get();
    s.main->rb = &rb;
    s.main->frame = &rb.transform();
    s.bt->setUserPointer(s.main.get());
    Track(*s.main);
  }
  Body& m = *s.main;
  m.serial = s.serial;
  m.colliders = mainCols;
  m.trigger = solids.empty() && !triggers.empty();
  m.empty = mainCols.empty();
  m.childShapes.clear();
  std::unique_ptr<btCollisionShape> shape;
  m.compound = false;
  m.offset = Vec3(0.f);
  if (m.empty) {
    s.bt->setCollisionShape(s.emptyShape.get());
  } else if (mainCols.size() == 1 && &mainCols[0]->gameObject() == &rb.gameObject()) {
    Collider& c = *mainCols[0];
    const Vec3 scale = c.transform().lossyScale();
    shape = MakeShape(c, glm::abs(scale));
    m.offset = c.center * scale;
    RecordShape(c, scale);
    s.bt->setCollisionShape(shape.get());
  } else {
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(mainCols.size()));
    const btTransform inv = FramePose(rb.transform(), Vec3(0.f)).inverse();
    for (Collider* c : mainCols) {
      const Vec3 scale = c->transform().lossyScale();
      auto child = MakeShape(*c, glm::abs(scale));
      compound->addChildShape(inv * FramePose(c->transform(), c->center * scale), child.get());
      m.childShapes.push_back(std::move(child));
      RecordShape(*c, scale);
    }
    m.compound = true;
    shape = std::move(compound);
    s.bt->setCollisionShape(shape.get());
  }
  m.shape = std::move(shape);
  for (Collider* c : mainCols) {
    c->state_->body = &m;
    c->state_->attached = &rb;
  }

  const bool dynamic = !rb.isKinematic;
  const bool atRest = s.bt->getLinearVelocity().isZero() && s.bt->getAngularVelocity().isZero();
  ApplyBodySettings(rb);
  SetPose(m, true);
  m.fresh = true;
  AddToWorld(m);
  if (dynamic) {
    if (!s.everInWorld && rb.startAsleep && atRest && !m.empty)
      s.bt->forceActivationState(ISLAND_SLEEPING);  // resting walls cost nothing until hit
    else
      s.bt->activate(true);
  }
  s.everInWorld = true;

  const std::vector<Collider*> riders = solids.empty() ? std::vector<Collider*>{} : triggers;
  for (Collider* c : riders) {
    auto& cs = *c->state_;
    auto b = std::make_unique<Body>();
    const Vec3 scale = c->transform().lossyScale();
    b->ownObject = std::make_unique<btCollisionObject>();
    b->object = b->ownObject.get();
    b->shape = MakeShape(*c, glm::abs(scale));
    b->object->setCollisionShape(b->shape.get());
    b->object->setUserPointer(b.get());
    b->object->setCollisionFlags(b->object->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    b->colliders = {c};
    b->rb = &rb;
    b->frame = &c->transform();
    b->offset = c->center * scale;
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
    s.riders.push_back(cs.body);
  }
}

// ---------------------------------------------------------------------------------------------
// Stepping

void PhysicsWorld::Impl::Flush() {
  while (!pending.empty() || !dirty.empty()) {
    std::vector<Collider*> waiting;
    waiting.swap(pending);
    for (Collider* c : waiting) {
      auto& s = *c->state_;
      if (!s.registered || !s.pending) continue;
      s.pending = false;
      if (Rigidbody* rb = FindAttached(*c)) {
        if (s.body && s.body->rb != rb) DetachCollider(*c);
        s.attached = rb;
        MarkDirty(*rb);  // the rebuild places it
      } else {
        if (s.body) DetachCollider(*c);
        PlaceStatic(*c);
      }
    }
    std::vector<Rigidbody*> rebuild;
    rebuild.swap(dirty);
    for (Rigidbody* rb : rebuild)
      if (rb->state_->registered && rb->state_->dirty) Rebuild(*rb);
  }
}

void PhysicsWorld::Impl::SyncTransforms() {
  Flush();
  if (owner.layers_.version() != layersVersion) {
    // A new table: every object is filtered and flagged again.
    layersVersion = owner.layers_.version();
    for (Body* b : live)
      if (b->inWorld) {
        RemoveFromWorld(*b);
        AddToWorld(*b);
      }
  }

  // Edited fields, new layers, new parents.
  std::vector<Collider*> replace;
  for (std::size_t i = 0; i < live.size(); ++i) {
    Body& b = *live[i];
    if (b.isMain()) RefreshSettings(*b.rb);
    if (b.inWorld && b.currentLayer() != b.layer) {
      RemoveFromWorld(b);
      AddToWorld(b);
    }
    for (Collider* c : b.colliders) {
      bool edited = ShapeEdited(*c);
      if (!edited && c->transform().hasChanged) {
        if (AttachedNow(*c) != c->state_->attached) edited = true;  // moved under another body
        else if (c->transform().lossyScale() != c->state_->scale) edited = true;
      }
      if (edited) replace.push_back(c);
    }
  }
  for (Collider* c : replace) {
    auto& s = *c->state_;
    if (!s.registered || s.pending) continue;
    Rigidbody* rb = s.attached;
    if (rb && FindAttached(*c) == rb) {
      MarkDirty(*rb);
      continue;
    }
    DetachCollider(*c);
    s.pending = true;
    pending.push_back(c);
  }
  Flush();

  // Poses.
  for (Body* bp : live) {
    Body& b = *bp;
    if (!b.inWorld) continue;
    if (b.fresh) {
      b.fresh = false;  // built from where its transform is now
      continue;
    }
    bool changed = b.frame->hasChanged;
    if (b.compound)
      for (Collider* c : b.colliders) changed = changed || c->transform().hasChanged;
    if (b.isMain()) {
      auto& s = *b.rb->state_;
      if (!changed && !s.teleport) continue;
      if (b.compound) {
        auto* compound = static_cast<btCompoundShape*>(b.shape.get());
        const btTransform inv = FramePose(*b.frame, Vec3(0.f)).inverse();
        for (std::size_t i = 0; i < b.colliders.size(); ++i) {
          Collider* c = b.colliders[i];
          compound->updateChildTransform(static_cast<int>(i), inv * FramePose(c->transform(), c->center * c->state_->scale),
                                         false);
        }
        compound->recalculateLocalAabb();
      }
      auto* body = static_cast<btRigidBody*>(b.object);
      if (s.kinematic) {
        const btVector3 before = body->getInterpolationWorldTransform().getOrigin();
        const btTransform pose = FramePose(*b.frame, b.offset);
        // A long jump is a teleport: deriving a velocity from it would fling whatever it touches.
        const bool jump = s.teleport || (pose.getOrigin() - before).length() > owner.teleportDistance;
        SetPose(b, jump);
        if (jump) {
          body->setLinearVelocity(btVector3(0, 0, 0));
          body->setAngularVelocity(btVector3(0, 0, 0));
        }
      } else {
        SetPose(b, true);
        body->activate(true);
      }
      s.teleport = false;  // bodies are awake, so the step refreshes their bounds
    } else if (changed) {
      SetPose(b, true);  // awake or riding, so the step refreshes the bounds
      if (!b.rb) {
        // A moved static is looked at this step even against sleeping bodies.
        b.object->forceActivationState(ACTIVE_TAG);
        b.movedThisStep = true;
      }
    }
  }
  for (Body* b : live) {
    b->frame->hasChanged = false;
    for (Collider* c : b->colliders) c->transform().hasChanged = false;
  }
}

void PhysicsWorld::Impl::WriteBack() {
  for (Body* bp : live) {
    Body& b = *bp;
    if (b.movedThisStep) {
      // Looked at in this step; back to sleep until it moves again.
      b.movedThisStep = false;
      if (b.inWorld) b.object->forceActivationState(ISLAND_SLEEPING);
      continue;
    }
    // Also the bodies that fell asleep during this step: their last motion still counts.
    if (!b.inWorld || !IsDynamic(b) || !(b.awakeBefore || b.object->isActive())) continue;
    const btTransform& pose = b.object->getWorldTransform();
    const Quat rot = FromBt(pose.getRotation());
    Transform& t = *b.frame;
    t.SetRotation(rot);
    t.SetPosition(FromBt(pose.getOrigin()) - rot * b.offset);
    t.hasChanged = false;
    for (Collider* c : b.colliders) c->transform().hasChanged = false;
    for (Body* r : b.rb->state_->riders) SetPose(*r, false);
  }
}

void PhysicsWorld::Impl::CollectContacts(std::vector<Contact>& out) const {
  out.clear();
  const int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const Body* a = BodyOf(m->getBody0());
    const Body* b = BodyOf(m->getBody1());
    if (!a || !b || !a->inWorld || !b->inWorld) continue;
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      Collider* ca = a->ColliderAt(p.m_index0);
      Collider* cb = b->ColliderAt(p.m_index1);
      if (ca && cb) {
        Contact c;
        const bool swap = ca->gameObject().id() > cb->gameObject().id() ||
                          (ca->gameObject().id() == cb->gameObject().id() && ca->state_->serial > cb->state_->serial);
        if (swap) std::swap(ca, cb);
        c.key = {ca->gameObject().id(), cb->gameObject().id(), ca->state_->serial, cb->state_->serial};
        c.point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
        out.push_back(c);
      }
      if (!a->compound && !b->compound) break;  // one collider pair per manifold
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Contact& x, const Contact& y) { return x.key < y.key; });
  out.erase(std::unique(out.begin(), out.end(), [](const Contact& x, const Contact& y) { return x.key == y.key; }),
            out.end());
}

Collider* PhysicsWorld::Impl::ResolveCollider(std::uint64_t serial) const {
  auto it = colliders.find(serial);
  return it == colliders.end() ? nullptr : it->second;
}

Rigidbody* PhysicsWorld::Impl::ResolveBody(std::uint64_t serial) const {
  auto it = bodies.find(serial);
  return it == bodies.end() ? nullptr : it->second;
}

void PhysicsWorld::Impl::DropPairsOf(std::uint64_t serial) {
  touching.erase(std::remove_if(touching.begin(), touching.end(),
                                [&](const Contact& c) { return c.key.serialA == serial || c.key.serialB == serial; }),
                 touching.end());
}

void PhysicsWorld::Impl::DeliverSide(std::uint64_t self, std::uint64_t other, bool trigger, const Vec3& point) {
  // Callbacks may switch off or destroy anything, so every pointer is looked up again before use.
  auto live = [&](std::uint64_t s) -> Collider* {
    Collider* c = ResolveCollider(s);
    return c && c->isActiveAndEnabled() ? c : nullptr;
  };
  auto callAll = [&](auto target) {
    GameObject* obj = target();
    if (!obj) return;
    const std::size_t n = obj->components().size();
    for (std::size_t i = 0; i < n; ++i) {
      Collider* me = live(self);
      Collider* them = live(other);
      obj = target();
      if (!me || !them || !obj || i >= obj->components().size()) return;
      auto* beh = dynamic_cast<Behaviour*>(obj->components()[i].get());
      if (!beh || !beh->isActiveAndEnabled()) continue;
      if (trigger) {
        beh->OnTriggerEnter(*them);
      } else {
        Collision hit;
        hit.gameObject = &them->gameObject();
        hit.collider = them;
        hit.point = point;
        beh->OnCollisionEnter(hit);
      }
    }
  };
  Collider* me = live(self);
  if (!me) return;
  const std::uint64_t rbSerial = me->state_->attached ? me->state_->attached->state_->serial : 0;
  callAll([&]() -> GameObject* {
    Collider* c = ResolveCollider(self);
    return c ? &c->gameObject() : nullptr;
  });
  if (!rbSerial) return;
  // The body's object hears about its children's contacts too, once.
  callAll([&]() -> GameObject* {
    Rigidbody* rb = ResolveBody(rbSerial);
    Collider* c = ResolveCollider(self);
    if (!rb || !c || !rb->isActiveAndEnabled() || &rb->gameObject() == &c->gameObject()) return nullptr;
    return &rb->gameObject();
  });
}

void PhysicsWorld::Impl::Deliver(const std::vector<Contact>& begins) {
  for (const Contact& e : begins) {
    Collider* a = ResolveCollider(e.key.serialA);
    Collider* b = ResolveCollider(e.key.serialB);
    if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
    const bool trigger = a->isTrigger || b->isTrigger;
    DeliverSide(e.key.serialA, e.key.serialB, trigger, e.point);
    DeliverSide(e.key.serialB, e.key.serialA, trigger, e.point);
  }
}

void PhysicsWorld::Sync() { impl_->SyncTransforms(); }

void PhysicsWorld::Step(float dt) {
  Impl& w = *impl_;
  if (w.stepping) return;
  w.stepping = true;
  w.SyncTransforms();
  for (Body* b : w.live) b->awakeBefore = b->inWorld && Impl::IsDynamic(*b) && b->object->isActive();
  if (dt > 0.f) w.world->stepSimulation(dt, 0, dt);
  w.WriteBack();
  std::vector<Contact> now;
  w.CollectContacts(now);
  // Begins: touching now and not after the last step. A pair that stays touching, even with
  // its points coming and going at the margin, begins only once.
  std::vector<Contact> begins;
  std::set_difference(now.begin(), now.end(), w.touching.begin(), w.touching.end(), std::back_inserter(begins),
                      [](const Contact& x, const Contact& y) { return x.key < y.key; });
  w.touching = std::move(now);
  w.stepping = false;
  w.Deliver(begins);
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace {

struct RayCallback : btCollisionWorld::RayResultCallback {
  bool triggers = true;
  std::uint32_t mask = 0xffffffffu;
  Collider* best = nullptr;
  btVector3 normal{0, 0, 0};

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const Body* b = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return b && b->inWorld && !b->empty;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const Body* b = BodyOf(r.m_collisionObject);
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = b ? b->ColliderAt(child) : nullptr;
    // A rejected hit must not shorten the ray, or it would hide what lies behind it.
    if (!c || (!triggers && c->isTrigger)) return m_closestHitFraction;
    if (!(mask & (1u << LayerMatrix::Clamp(c->gameObject().layer)))) return m_closestHitFraction;
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    best = c;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

}  // namespace

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, bool includeTriggers,
                           std::uint32_t layerMask) {
  hit = RaycastHit{};
  const float len = glm::length(ray.direction);
  if (!(len > 1e-6f) || !(maxDistance > 0.f)) return false;
  const float reach = std::min(maxDistance, 1e6f);
  Impl& w = *impl_;
  if (!w.stepping) w.SyncTransforms();
  w.world->updateAabbs();
  const Vec3 dir = ray.direction / len;
  const btVector3 from = ToBt(ray.origin);
  const btVector3 to = ToBt(ray.origin + dir * reach);
  RayCallback cb;
  cb.triggers = includeTriggers;
  cb.mask = layerMask;
  w.world->rayTest(from, to, cb);
  if (!cb.best) return false;
  hit.collider = cb.best;
  hit.gameObject = &cb.best->gameObject();
  hit.distance = cb.m_closestHitFraction * reach;
  hit.point = ray.origin + dir * hit.distance;
  hit.normal = glm::length(FromBt(cb.normal)) > 0.f ? glm::normalize(FromBt(cb.normal)) : Vec3(0.f);
  return true;
}

GameObject* PhysicsWorld::Raycast(const Ray& ray, float maxDistance) {
  RaycastHit hit;
  return Raycast(ray, maxDistance, hit) ? hit.gameObject : nullptr;
}

std::size_t PhysicsWorld::objectCount() const {
  return static_cast<std::size_t>(impl_->world->getNumCollisionObjects());
}

std::size_t PhysicsWorld::awakeCount() const {
  std::size_t n = 0;
  for (const Body* b : impl_->live)
    if (b->inWorld && Impl::IsDynamic(*b) && b->object->getActivationState() != ISLAND_SLEEPING) ++n;
  return n;
}

std::size_t PhysicsWorld::touchingPairCount() const { return impl_->touching.size(); }

std::uint64_t PhysicsWorld::StateHash() const {
  std::vector<const Body*> order(impl_->live.begin(), impl_->live.end());
  std::sort(order.begin(), order.end(), [](const Body* a, const Body* b) { return a->serial < b->serial; });
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  };
  auto mixVec = [&](const btVector3& v) {
    const float f[3] = {v.x(), v.y(), v.z()};
    mix(f, sizeof f);
  };
  for (const Body* b : order) {
    if (!b->inWorld) continue;
    mix(&b->serial, sizeof b->serial);
    const btTransform& t = b->object->getWorldTransform();
    mixVec(t.getOrigin());
    const btQuaternion q = t.getRotation();
    const float r[4] = {q.x(), q.y(), q.z(), q.w()};
    mix(r, sizeof r);
    if (Impl::IsDynamic(*b)) {
      const auto* body = static_cast<const btRigidBody*>(b->object);
      mixVec(body->getLinearVelocity());
      mixVec(body->getAngularVelocity());
    }
  }
  return h;
}

}  // namespace vx
