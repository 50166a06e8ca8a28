#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/physics/PhysicsInternal.h"

namespace vx {

// ---------------------------------------------------------------------------------------------
// World setup

PhysicsWorld::Impl::Impl(PhysicsWorld& o, std::unique_ptr<btDefaultCollisionConfiguration> reused)
    : owner(o), config(std::move(reused)) {
  if (!config) {
    // Bullet's default pools hold 4,096 manifolds and algorithms (4.4 MB, every page written at
    // once): a level's busiest step has about 500. Past the pools they come from the heap, so the
    // size only decides how much memory is touched before the first step.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 128;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    config = std::make_unique<btDefaultCollisionConfiguration>(pools);
  }
  dispatcher = std::make_unique<VxDispatcher>(config.get(), *this);
  filter = std::make_unique<VxFilter>(*this);
  broadphase = std::make_unique<btDbvtBroadphase>();
  // Pairs are found once per step for all moved proxies together, not per moved proxy.
  broadphase->m_deferedcollide = true;
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
  pairIndex = std::make_unique<PairIndex>();
  broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(pairIndex.get());
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get(),
                                            owner.sleepAfter);
  world->setGravity(btVector3(0.f, -9.81f, 0.f));
  // Sleeping and static objects keep their bounds; we refresh the ones we move.
  world->setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
  for (Body* b : live) {
    Unwatch(*b, *b->frame);
    while (!b->watching.empty()) Unwatch(*b, *b->watching.back());
    if (b->inWorld && !b->query) {
      if (b->isMain())
        world->removeRigidBody(static_cast<btRigidBody*>(b->object));
      else
        world->removeCollisionObject(b->object);
      b->inWorld = false;
    }
  }
  // Components outlive the world only when it is replaced; leave them cleanly unregistered.
  for (auto& [serial, c] : colliders) {
    auto& s = *c->state_;
    s.registered = s.pending = false;
    s.world = nullptr;
    s.body = nullptr;
    s.attached = nullptr;
    s.own.reset();
    // Its body search was answered in this world's epochs; a new world counts them from 1 again.
    s.attachEpoch = 0;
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


void PhysicsWorld::Sync() { impl_->SyncTransforms(); }

void PhysicsWorld::Step(float dt) {
  Impl& w = *impl_;
  if (w.stepping) return;
  w.stepping = true;
  w.SyncTransforms();
  bool dynamicAwake = false;  // a body Bullet integrates is awake (empty ones included)
  w.movers.clear();           // what is awake in Bullet's world, or was moved
  for (Body* b : w.live) {
    b->lookedAt = b->inWorld && (b->query || b->object->isActive());
    b->awakeBefore = b->lookedAt && Impl::IsDynamic(*b);
    if (!b->lookedAt || b->query) continue;
    w.movers.push_back(b->object);
    dynamicAwake |= b->isMain() && !b->rb->state_->kinematic;
  }
  // With every Bullet object asleep, a step would integrate nothing and compute no pair (two
  // sleepers are never tested), so it is skipped: most steps of a scene where only the
  // query colliders move. With only kinematic bodies, riders and moved statics awake (swings),
  // only their bounds and pairs are brought up to date.
  const bool bullet = dt > 0.f && !w.movers.empty();
  const bool full = bullet && (dynamicAwake || btFuzzyZero(dt));
  w.MarkDrifting(bullet);
  if (full)
    w.world->stepSimulation(dt, 0, dt);
  else if (bullet)
    w.world->StepMovers(dt, w.movers);
  w.WriteBack();
  std::vector<Contact>& now = w.collected;
  w.CollectContacts(now);
  // Begins: touching now and not after the last step. A pair that stays touching, even with
  // its points coming and going at the margin, begins only once.
  std::vector<Contact> begins;
  std::set_difference(now.begin(), now.end(), w.touching.begin(), w.touching.end(), std::back_inserter(begins),
                      [](const Contact& x, const Contact& y) { return x.key < y.key; });
  w.touching.swap(now);  // the old list's storage is filled again next step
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
  w.RaycastQueried(from, to, cb);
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
