// Restarting the world: a new Bullet world for the components enabled now (see PhysicsWorld.h).
// Runs once a level, so the browser build compiles it for size.
#include <utility>

#include "platform/physics/PhysicsInternal.h"

namespace vx {

namespace {

// A component that rejoins, keyed by the order things were made: bodies before colliders (each
// collider must find the body it moves with), then the object's id, then the place on the object.
// Neither the scene's table (removals reorder it) nor the serials (they count every registration
// so far) give an order that is the same in a world just started.
struct Rejoining {
  int kind;
  std::uint64_t object;
  std::size_t place;
  Component* component;
  bool operator<(const Rejoining& o) const {
    if (kind != o.kind) return kind < o.kind;
    return object != o.object ? object < o.object : place < o.place;
  }
};

Rejoining Rejoin(int kind, Component& c) {
  const auto& all = c.gameObject().components();
  std::size_t place = 0;
  while (place < all.size() && all[place].get() != &c) ++place;
  return {kind, c.gameObject().id(), place, &c};
}

// Splits the old world's entries: those still waiting for Bullet move to `waiting` as they are;
// the rest stay for the old world to let go of, and those not leaving this frame rejoin.
template <class C, class Waits>
void Sort(std::unordered_map<std::uint64_t, C*>& old, std::unordered_map<std::uint64_t, C*>& waiting, int kind,
          Waits waits, std::vector<Rejoining>& rejoin) {
  waiting = std::move(old);
  old.clear();
  std::vector<std::pair<std::uint64_t, C*>> staying;
  for (const auto& entry : waiting)
    if (!waits(*entry.second)) staying.push_back(entry);
  for (const auto& [serial, c] : staying) {
    waiting.erase(serial);
    old[serial] = c;
    if (!c->gameObject().destroyPending()) rejoin.push_back(Rejoin(kind, *c));
  }
}

// A handful at a level's start: sorted in place, without a general sort's code in the download.
void InOrder(std::vector<Rejoining>& v) {
  for (std::size_t i = 1; i < v.size(); ++i)
    for (std::size_t j = i; j > 0 && v[j] < v[j - 1]; --j) std::swap(v[j], v[j - 1]);
}

}  // namespace

void PhysicsWorld::Restart() {
  Impl& old = *impl_;
  // Components still waiting for their first Bullet object hold nothing of Bullet's past: the new
  // world takes them over as they wait (a level just built is mostly these), keeping their order.
  // The rest leave with the old world and join the new one in the order they were made.
  std::vector<Collider*> pending;
  std::vector<Rigidbody*> dirty;
  for (Collider* c : old.pending)
    if (c->state_->pending && !c->state_->body) pending.push_back(c);
  for (Rigidbody* rb : old.dirty)
    if (rb->state_->dirty && !rb->state_->main) dirty.push_back(rb);
  std::unordered_map<std::uint64_t, Collider*> colliders;
  std::unordered_map<std::uint64_t, Rigidbody*> bodies;
  std::vector<Rejoining> rejoin;
  Sort(old.bodies, bodies, 0, [](const Rigidbody& rb) { return rb.state_->dirty && !rb.state_->main; }, rejoin);
  Sort(old.colliders, colliders, 1, [](const Collider& c) { return c.state_->pending && !c.state_->body; }, rejoin);
  InOrder(rejoin);
  old.pending.clear();
  old.dirty.clear();
  const btVector3 gravity = old.world->getGravity();
  const std::uint64_t nextSerial = old.nextSerial;
  // The pools of manifolds and pair algorithms are only memory: the new world takes them over.
  std::unique_ptr<btDefaultCollisionConfiguration> config = std::move(old.config);
  impl_.reset();  // leaves the rest unregistered
  impl_ = std::make_unique<Impl>(*this, std::move(config));
  Impl& w = *impl_;
  w.world->setGravity(gravity);
  w.nextSerial = nextSerial;  // the waiting keep theirs
  w.bodies = std::move(bodies);
  w.colliders = std::move(colliders);
  for (const Rejoining& r : rejoin) {
    if (r.kind == 0)
      w.Register(static_cast<Rigidbody&>(*r.component));
    else
      w.Register(static_cast<Collider&>(*r.component));
  }
  w.dirty.insert(w.dirty.end(), dirty.begin(), dirty.end());
  w.pending.insert(w.pending.end(), pending.begin(), pending.end());
  for (Collider* c : pending) c->state_->attachEpoch = 0;  // found in the old world's epochs
  ++w.rbEpoch;
}

}  // namespace vx
