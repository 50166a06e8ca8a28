// A step's bookkeeping: scene to Bullet before it, poses and enter events after it.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <iterator>

#include "platform/physics/PhysicsInternal.h"

namespace vx {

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
    idleStale = true;
    for (Body* b : live)
      if (b->inWorld) {
        RemoveFromWorld(*b);
        AddToWorld(*b);
      }
  }

  ApplyEdits();
  PushPoses();
  // Only what moved has a flag to clear.
  for (Transform* t : changedScratch) t->hasChanged = false;
  changedScratch.clear();
}

void PhysicsWorld::Impl::ApplyEdits() {
  // Edited fields, new layers, new parents: only touched bodies can have any. They are visited
  // in live order, as a walk over every body would, so they re-enter Bullet in the same order.
  for (Body* b : restless) Touch(*b);
  if (idleStale) RefreshIdleLayers();
  if (recheckQueries || idleLayers != idleSeen) {
    // Something a query collider could push came or went: each looks again.
    for (Body* q : queried)
      if (q->isMain()) Touch(*q);
    idleSeen = idleLayers;
    recheckQueries = false;
  }
  visiting.clear();
  if (touched.size() * 8 > live.size()) {
    // Most bodies moved (a level just built, everything stepping): reading the flags in live
    // order costs less than sorting.
    for (Body* b : live)
      if (b->touched) visiting.push_back(b);
  } else {
    for (Body* b : touched)
      if (b) visiting.push_back(b);
    std::sort(visiting.begin(), visiting.end(), [](const Body* x, const Body* y) { return x->listIndex < y->listIndex; });
  }
  std::vector<Collider*>& replace = replaceScratch;
  replace.clear();
  for (std::size_t k = 0; k < visiting.size(); ++k) {
    ApplyEdits(*visiting[k], replace);
    if (idleStale) RefreshIdleLayers();
    if (idleLayers != idleSeen) TouchQueriesAfter(visiting[k]->listIndex, k + 1);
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
  replace.clear();
  Flush();
}

void PhysicsWorld::Impl::TouchQueriesAfter(std::size_t listIndex, std::size_t next) {
  // Halfway through the visit a layer began or ceased to push: the query colliders still ahead
  // in live order look again now, those behind at the next sync.
  idleSeen = idleLayers;
  recheckQueries = true;
  const std::size_t before = visiting.size();
  for (Body* q : queried)
    if (q->isMain() && !q->touched && q->listIndex > listIndex) {
      Touch(*q);
      visiting.push_back(q);
    }
  if (visiting.size() == before) return;
  std::sort(visiting.begin() + static_cast<std::ptrdiff_t>(next), visiting.end(),
            [](const Body* x, const Body* y) { return x->listIndex < y->listIndex; });
}

void PhysicsWorld::Impl::ApplyEdits(Body& b, std::vector<Collider*>& replace) {
  const bool main = b.isMain();
  if (main) RefreshSettings(*b.rb);  // compares the fields first, so cheap when none was edited
  if (b.inWorld && b.currentLayer() != b.layer) {
    RemoveFromWorld(b);
    AddToWorld(b);
  } else if (b.inWorld && main && (b.query || (!b.rb->state_->gravity && !b.rb->state_->kinematic)) &&
             b.query != QueryEligible(b)) {
    // Given a velocity, a force or gravity, or something it could push came (a push box
    // appeared): Bullet moves it. At rest with nothing to push: nothing but its transform.
    // (With gravity or kinematic a body is never a query one: the test is skipped.)
    RemoveFromWorld(b);
    AddToWorld(b);
  }
  for (Collider* c : b.colliders) {
    bool edited = ShapeEdited(*c);
    if (!edited) {
      // A single shape sits on its body's own transform.
      Transform& t = b.compound ? c->transform() : *b.frame;
      if (!t.hasChanged) continue;
      if (AttachedNow(*c) != c->state_->attached) edited = true;  // moved under another body
      else if (t.lossyScale() != c->state_->scale) edited = true;
    }
    if (edited) replace.push_back(c);
  }
}

void PhysicsWorld::Impl::PushPoses() {
  // Moved transforms into Bullet, noted as they are read so the sync clears only their flags.
  // Only touched bodies can have moved: a move tells their FrameWatch.
  for (Body* bp : touched) {
    if (!bp) continue;
    Body& b = *bp;
    b.touched = false;
    bool changed = b.frame->hasChanged;
    if (changed) changedScratch.push_back(b.frame);
    if (b.compound)
      for (Collider* c : b.colliders)
        if (Transform& t = c->transform(); t.hasChanged) {
          changed = true;
          changedScratch.push_back(&t);
        }
    if (!b.inWorld) continue;
    if (b.fresh) {
      b.fresh = false;  // built from where its transform is now
      continue;
    }
    if (b.isMain()) {
      auto& s = *b.rb->state_;
      if (!changed && !s.teleport) continue;
      if (b.query) {
        SetPose(b, true);  // only its transform moves it
        s.teleport = false;
        continue;
      }
      if (b.compound) {
        auto* compound = static_cast<btCompoundShape*>(b.shape.get());
        const btTransform inv = FramePose(*b.frame, Vec3(0.f)).inverse();
        for (std::size_t i = 0; i < b.colliders.size(); ++i) {
          Collider* c = b.colliders[i];
          compound->updateChildTransform(static_cast<int>(i), inv * FramePose(c->transform(), c->center.get() * c->state_->scale),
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
      if (!b.rb && !b.query) {
        // A moved static is looked at this step even against sleeping bodies.
        b.object->forceActivationState(ACTIVE_TAG);
        b.movedThisStep = true;
      }
    }
  }
  touched.clear();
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
    if (b.query || !b.inWorld || !IsDynamic(b) || !(b.awakeBefore || b.object->isActive())) continue;
    const btTransform& pose = b.object->getWorldTransform();
    const Quat rot = FromBt(pose.getRotation());
    const Vec3 pos = FromBt(pose.getOrigin()) - rot * b.offset;
    Transform& t = *b.frame;
    // Characters placed by the game mostly end the step where they began; setting the same
    // pose again would only mark their whole model as moved.
    if (rot != t.rotation() || pos != t.position()) {
      t.SetPositionAndRotation(pos, rot);
      for (Body* r : b.rb->state_->riders) SetPose(*r, false);
    }
    t.hasChanged = false;
    for (Collider* c : b.colliders) c->transform().hasChanged = false;
  }
}

void PhysicsWorld::Impl::CollectContacts(std::vector<Contact>& out) {
  // Only pairs with a side awake for the step were looked at; the others (boxes asleep on each
  // other, mostly) touch as they did, so their entries carry over without reading Bullet.
  out.clear();
  RunQueries(out);
  const int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const Body* a = BodyOf(m->getBody0());
    const Body* b = BodyOf(m->getBody1());
    if (!a || !b || !a->inWorld || !b->inWorld || !(a->lookedAt || b->lookedAt)) continue;
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      Collider* ca = a->ColliderAt(p.m_index0);
      Collider* cb = b->ColliderAt(p.m_index1);
      if (ca && cb) out.push_back(MakeContact(ca, cb, FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f)));
      if (!a->compound && !b->compound) break;  // one collider pair per manifold
    }
  }
  auto byKey = [](const Contact& x, const Contact& y) { return x.key < y.key; };
  std::stable_sort(out.begin(), out.end(), byKey);
  std::vector<Contact>& kept = keptScratch;
  kept.clear();
  auto asleep = [](const Collider* c) {
    const Body* body = c->state_->body;
    return body && body->inWorld && !body->lookedAt;
  };
  for (const Contact& c : touching)
    if (asleep(c.a) && asleep(c.b)) kept.push_back(c);
  if (!kept.empty()) {
    std::vector<Contact>& fresh = freshScratch;
    fresh.clear();
    fresh.swap(out);
    out.clear();
    std::merge(fresh.begin(), fresh.end(), kept.begin(), kept.end(), std::back_inserter(out), byKey);
  }
  out.erase(std::unique(out.begin(), out.end(), [](const Contact& x, const Contact& y) { return x.key == y.key; }),
            out.end());
}

Contact PhysicsWorld::Impl::MakeContact(Collider* ca, Collider* cb, const Vec3& point) {
  const bool swap = ca->gameObject().id() > cb->gameObject().id() ||
                    (ca->gameObject().id() == cb->gameObject().id() && ca->state_->serial > cb->state_->serial);
  if (swap) std::swap(ca, cb);
  Contact c;
  c.key = {ca->gameObject().id(), cb->gameObject().id(), ca->state_->serial, cb->state_->serial};
  c.point = point;
  c.a = ca;
  c.b = cb;
  return c;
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

}  // namespace vx
