// Registration of colliders and bodies, and their Bullet objects joining and leaving the world.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

#include "platform/physics/PhysicsInternal.h"

namespace vx {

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
  Watch(b, *b.frame);
  Rewatch(b);
  Touch(b);
}

void PhysicsWorld::Impl::Untrack(Body& b) {
  // Already out of Bullet's world (RemoveFromWorld moved bulletEpoch on), so no survey holds it.
  if (b.touched) touched[b.touchedIndex] = nullptr;
  b.touched = false;
  Unwatch(b, *b.frame);
  while (!b.watching.empty()) Unwatch(b, *b.watching.back());
  if (b.listIndex >= live.size() || live[b.listIndex] != &b) return;
  live[b.listIndex] = live.back();
  live[b.listIndex]->listIndex = b.listIndex;
  live.pop_back();
}

void PhysicsWorld::Impl::Touch(Body& b) {
  if (b.touched) return;
  b.touched = true;
  b.touchedIndex = touched.size();
  touched.push_back(&b);
}

void FrameWatch::Changed(Transform&) {
  world.Touch(*first);
  for (Body* b : more) world.Touch(*b);
}

void PhysicsWorld::Impl::Rewatch(Body& b) {
  // A compound also follows each part's own transform (its frame is followed from Track on).
  auto wanted = [&](const Transform* t) {
    return b.compound && t != b.frame &&
           std::any_of(b.colliders.begin(), b.colliders.end(), [&](const Collider* c) { return &c->transform() == t; });
  };
  for (std::size_t i = b.watching.size(); i-- > 0;)
    if (!wanted(b.watching[i])) Unwatch(b, *b.watching[i]);
  if (!b.compound) return;
  for (Collider* c : b.colliders) {
    Transform& t = c->transform();
    if (&t == b.frame || std::find(b.watching.begin(), b.watching.end(), &t) != b.watching.end()) continue;
    b.watching.push_back(&t);
    Watch(b, t);
  }
}

void PhysicsWorld::Impl::Watch(Body& b, Transform& t) {
  auto* w = static_cast<FrameWatch*>(t.watcher());
  if (!w) {
    w = new FrameWatch(*this);  // the transform's slot holds it while any body follows it
    t.SetWatcher(w);
  }
  if (!w->first)
    w->first = &b;
  else
    w->more.push_back(&b);
  if (t.hasChanged) Touch(b);  // it moved before anyone was told
}

void PhysicsWorld::Impl::Unwatch(Body& b, Transform& t) {
  b.watching.erase(std::remove(b.watching.begin(), b.watching.end(), &t), b.watching.end());
  auto* w = static_cast<FrameWatch*>(t.watcher());
  if (!w) return;
  if (w->first == &b) {
    w->first = nullptr;
    if (!w->more.empty()) {
      w->first = w->more.back();
      w->more.pop_back();
    }
  } else {
    w->more.erase(std::remove(w->more.begin(), w->more.end(), &b), w->more.end());
  }
  if (w->first) return;
  t.SetWatcher(nullptr);
  delete w;
}

void PhysicsWorld::Impl::NoteRestless(Body& b) {
  const bool want =
      b.inWorld && b.isMain() && !b.query && !b.rb->state_->gravity && !b.rb->state_->kinematic;
  const bool listed = b.restlessIndex != Body::kNotListed;
  if (want == listed) return;
  if (want) {
    b.restlessIndex = restless.size();
    restless.push_back(&b);
    return;
  }
  restless[b.restlessIndex] = restless.back();
  restless[b.restlessIndex]->restlessIndex = b.restlessIndex;
  restless.pop_back();
  b.restlessIndex = Body::kNotListed;
}

void PhysicsWorld::Impl::AddToWorld(Body& b) {
  if (b.inWorld) return;
  b.layer = b.currentLayer();
  CountSolid(b, +1);
  if (QueryEligible(b)) {
    EnterQuery(b);
    NoteRestless(b);
    return;
  }
  ++bulletEpoch;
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
  NoteRestless(b);
}

void PhysicsWorld::Impl::RemoveFromWorld(Body& b) {
  if (!b.inWorld) return;
  CountSolid(b, -1);
  if (b.query) {
    LeaveQuery(b);  // never in Bullet, so nothing rests on it
    b.inWorld = false;
    NoteRestless(b);
    return;
  }
  ++bulletEpoch;
  WakeTouching(b.object);
  if (b.isMain())
    world->removeRigidBody(static_cast<btRigidBody*>(b.object));
  else
    world->removeCollisionObject(b.object);
  b.inWorld = false;
  NoteRestless(b);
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
    Rewatch(*b);
    MarkDirty(*b->rb);
  }
  s.body = nullptr;
  s.attached = nullptr;
}

}  // namespace vx
