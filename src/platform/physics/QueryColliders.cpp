// Query colliders: bodies that push nothing and are pushed by nothing, moved only by their
// transforms (statics on a report-only layer, such as projectiles; characters with nothing to push).
// Moving them through Bullet's broadphase every step costs more than asking once where they
// went, so they stay out of it. Each step a query collider sweeps its shape from where it was
// to where it is against the Bullet world, tests what it overlaps at the end, and hands the
// pairs it finds to the step's contact list under the same keys, so begin detection and
// delivery do not change.
#include <algorithm>
#include <bit>

#include "platform/physics/PhysicsInternal.h"

namespace vx {

namespace {

// A pair begins within the contact breaking threshold Bullet would give its manifold, so a
// graze counts as it did in Bullet; once touching it holds while the gap stays under Bullet's
// default threshold, which keeps it steady at the margin.
constexpr btScalar kStayDistance = 0.02f;
// Hits this close to the first one along the sweep count as hit at the same time.
constexpr btScalar kSameFraction = 1e-5f;

// How many steps of its last move a survey looks ahead, and how far to every side (steering).
constexpr btScalar kSurveySteps = 8.f;
constexpr btScalar kSurveyMargin = 0.25f;
// Up to how many bodies moving in Bullet the queries test one by one instead of surveying again.
constexpr std::size_t kMaxDrifting = 48;

struct Surveyor : btBroadphaseAabbCallback {
  explicit Surveyor(std::vector<Body*>& out) : out_(out) {}
  bool process(const btBroadphaseProxy* proxy) override {
    // Drifting bodies are tested where they are each step, never from a survey.
    Body* b = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (b && !b->drifting) out_.push_back(b);
    return true;
  }

 private:
  std::vector<Body*>& out_;
};

bool Inside(const btVector3& lo, const btVector3& hi, const btVector3& outerLo, const btVector3& outerHi) {
  return lo.x() >= outerLo.x() && lo.y() >= outerLo.y() && lo.z() >= outerLo.z() && hi.x() <= outerHi.x() &&
         hi.y() <= outerHi.y() && hi.z() <= outerHi.z();
}

struct TouchPoint {
  int index = -1;  // the other side's compound child, -1 for a single shape
  btScalar distance = 0.f;
  btVector3 point{0, 0, 0};
};

// The nearest point per child of the other object.
struct TouchCollector : btCollisionWorld::ContactResultCallback {
  explicit TouchCollector(const btCollisionObject* self) : self_(self) {}
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper*, int, int i1) override {
    const int index = w0->getCollisionObject() == self_ ? i1 : i0;
    const btVector3 point = (cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f;
    for (TouchPoint& t : touches)
      if (t.index == index) {
        if (cp.getDistance() < t.distance) t = {index, cp.getDistance(), point};
        return 0;
      }
    touches.push_back({index, cp.getDistance(), point});
    return 0;
  }
  std::vector<TouchPoint> touches;

 private:
  const btCollisionObject* self_;
};

struct SweepHit : btCollisionWorld::ConvexResultCallback {
  int index = -1;
  btVector3 point{0, 0, 0};
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    m_closestHitFraction = r.m_hitFraction;
    index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    point = r.m_hitPointLocal;  // in world space for convex casts
    return r.m_hitFraction;
  }
};

struct Found {
  Collider* other = nullptr;
  btScalar fraction = 1.f;
  btVector3 point{0, 0, 0};
};

bool Had(const Body& q, std::uint64_t serial) {
  return std::binary_search(q.queryTouching.begin(), q.queryTouching.end(), serial);
}

}  // namespace

btScalar PhysicsWorld::Impl::BeginDistance(const btCollisionShape& a, const btCollisionShape& b) const {
  // How Bullet picks a new manifold's threshold.
  if (dispatcher->getDispatcherFlags() & btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD)
    return std::min(a.getContactBreakingThreshold(gContactBreakingThreshold),
                    b.getContactBreakingThreshold(gContactBreakingThreshold));
  return gContactBreakingThreshold;
}

bool PhysicsWorld::Impl::QueryEligible(const Body& b) {
  if (b.empty || b.colliders.size() != 1 || b.compound) return false;
  if (!b.rb) return owner.layers_.IsReportOnlyLayer(b.layer);
  // A dynamic body that nothing moves but its transform: no gravity, at rest, and on a layer
  // whose every Solid partner is empty now, so nothing can push it (characters with no push boxes about).
  // A velocity, a force or a pushable neighbour sends it back to Bullet before the next step.
  const auto& s = *b.rb->state_;
  if (s.gravity || s.kinematic || !b.isMain() || !s.riders.empty()) return false;
  const btRigidBody& bt = *s.bt;
  if (!bt.getLinearVelocity().isZero() || !bt.getAngularVelocity().isZero() ||
      !bt.getTotalForce().isZero() || !bt.getTotalTorque().isZero())
    return false;
  return PushesNothing(b.layer);
}

bool PhysicsWorld::Impl::PushesNothing(int layer) {
  if (idleStale) RefreshIdleLayers();
  return (idleLayers >> layer) & 1u;
}

void PhysicsWorld::Impl::CountSolid(const Body& b, int delta) {
  if (b.trigger || b.empty) return;
  int& n = solidCount[static_cast<std::size_t>(b.layer)];
  const bool was = n > 0;
  n += delta;
  if (was != (n > 0)) idleStale = true;
}

void PhysicsWorld::Impl::RefreshIdleLayers() {
  idleStale = false;
  idleLayers = 0;
  for (int a = 0; a < kLayerCount; ++a) {
    bool idle = true;
    for (int b = 0; b < kLayerCount && idle; ++b)
      idle = owner.layers_.Get(a, b) != PairMode::Solid || solidCount[static_cast<std::size_t>(b)] == 0;
    if (idle) idleLayers |= 1u << a;
  }
}

void PhysicsWorld::Impl::EnterQuery(Body& b) {
  b.query = true;
  b.inWorld = true;
  b.hasFrom = false;
  b.movedThisStep = false;
  b.queryTouching.clear();
  b.regionEpoch = 0;
  btTransform identity;
  identity.setIdentity();
  btVector3 lo, hi;
  b.shape->getAabb(identity, lo, hi);
  const btVector3 half = (hi - lo) * 0.5f;
  b.halfExtent = std::min(half.x(), std::min(half.y(), half.z()));
  b.queryIndex = queried.size();
  queried.push_back(&b);
}

void PhysicsWorld::Impl::LeaveQuery(Body& b) {
  if (b.queryIndex < queried.size() && queried[b.queryIndex] == &b) {
    queried[b.queryIndex] = queried.back();
    queried[b.queryIndex]->queryIndex = b.queryIndex;
    queried.pop_back();
  }
  b.query = false;
  b.queryTouching.clear();
}

void PhysicsWorld::Impl::RunQueries(std::vector<Contact>& out) {
  // Bullet's bounds of a moving body already cover where it went this step (its predicted pose
  // and a margin), so the broadphase is current enough for the queries without a refresh.
  if (queried.empty()) return;
  for (Body* q : queried) q->queryNext.clear();
  for (Body* q : queried) {
    const std::size_t first = out.size();
    QueryOne(*q, out);
    for (std::size_t k = first; k < out.size(); ++k) {
      const Contact& c = out[k];
      q->queryNext.push_back(c.a == q->colliders[0] ? c.key.serialB : c.key.serialA);
    }
  }
  // Pairs of query colliders read the lists of the step before, so they are found before any
  // list is replaced.
  const std::size_t pairsFrom = out.size();
  QueryPairs(out);
  for (std::size_t k = pairsFrom; k < out.size(); ++k) {
    const Contact& c = out[k];
    for (Body* q : queried) {
      const Collider* self = q->colliders[0];
      if (c.a == self) q->queryNext.push_back(c.key.serialB);
      if (c.b == self) q->queryNext.push_back(c.key.serialA);
    }
  }
  for (Body* qp : queried) {
    Body& q = *qp;
    std::sort(q.queryNext.begin(), q.queryNext.end());
    q.queryTouching.swap(q.queryNext);
    q.from = q.object->getWorldTransform();
    q.hasFrom = true;
  }
}

void PhysicsWorld::Impl::QueryOne(Body& q, std::vector<Contact>& out) {
  Collider* self = q.colliders[0];
  const btTransform& to = q.object->getWorldTransform();
  bool sweep = q.hasFrom;
  if (sweep) {
    // A jump is a teleport (or a first placement): it did not pass through what lies between.
    // A move no longer than half the shape's thinnest extent cannot pass anything by (what it
    // passed would still overlap it), so the test at the end is enough (walkers); faster ones
    // (projectiles) are swept.
    const btScalar d = (to.getOrigin() - q.from.getOrigin()).length();
    sweep = d > q.halfExtent && d <= owner.teleportDistance;
  }
  btVector3 lo, hi;
  q.shape->getAabb(to, lo, hi);
  if (sweep) {
    btVector3 a, b;
    q.shape->getAabb(q.from, a, b);
    lo.setMin(a);
    hi.setMax(b);
  }
  const btVector3 pad(kStayDistance, kStayDistance, kStayDistance);
  lo -= pad;
  hi += pad;
  if (q.regionEpoch != bulletEpoch || !Inside(lo, hi, q.regionLo, q.regionHi)) Survey(q, lo, hi);
  // What the broadphase would answer for these bounds, in its order: the survey walked the same
  // tree over a larger region, and Bullet's leaves have not changed since.
  // Drifting bodies (see MarkDrifting) move without ending a survey, so they are tested where
  // they are now instead. The order of the candidates does not matter: what they give is sorted.
  candidates.clear();
  const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
  auto consider = [&](Body* c) {
    const auto* proxy = static_cast<const btDbvtProxy*>(c->object->getBroadphaseHandle());
    if (c->inWorld && !c->query && Intersect(proxy->leaf->volume, bounds) && Allows(q, *c)) candidates.push_back(c);
  };
  for (Body* c : q.nearby)
    if (!c->drifting) consider(c);  // it may have started moving since the survey
  for (Body* c : drifting) consider(c);
  if (candidates.empty()) return;

  std::vector<Found> staying, fresh;
  auto holds = [&](const Collider* c) {
    return std::any_of(staying.begin(), staying.end(), [&](const Found& f) { return f.other == c; });
  };
  for (Body* c : candidates) {
    TouchCollector touch(q.object);
    const btScalar begin = BeginDistance(*q.shape, *c->object->getCollisionShape());
    touch.m_closestDistanceThreshold = std::max(begin, kStayDistance);
    world->contactPairTest(q.object, c->object, touch);
    for (const TouchPoint& t : touch.touches) {
      Collider* other = c->ColliderAt(t.index);
      if (!other) continue;
      if (Had(q, other->state_->serial) && t.distance < kStayDistance)
        staying.push_back({other, 0.f, t.point});
      else if (t.distance < begin)
        fresh.push_back({other, 1.f, t.point});
    }
    if (!sweep) continue;
    SweepHit hit;
    btCollisionWorld::objectQuerySingle(static_cast<const btConvexShape*>(q.shape.get()), q.from, to, c->object,
                                        c->object->getCollisionShape(), c->object->getWorldTransform(), hit, 0.f);
    if (!hit.hasHit()) continue;
    Collider* other = c->ColliderAt(hit.index);
    if (!other || holds(other) || Had(q, other->state_->serial)) continue;
    auto it = std::find_if(fresh.begin(), fresh.end(), [&](const Found& f) { return f.other == other; });
    if (it == fresh.end())
      fresh.push_back({other, hit.m_closestHitFraction, hit.point});
    else if (hit.m_closestHitFraction < it->fraction)
      *it = {other, hit.m_closestHitFraction, hit.point};
  }
  // A new pair only with the first thing on the path: what lies behind it was never reached.
  btScalar first = 1.f;
  for (const Found& f : fresh) first = std::min(first, f.fraction);
  for (const Found& f : staying) out.push_back(MakeContact(self, f.other, FromBt(f.point)));
  for (const Found& f : fresh)
    if (f.fraction <= first + kSameFraction && !holds(f.other))
      out.push_back(MakeContact(self, f.other, FromBt(f.point)));
}

void PhysicsWorld::Impl::MarkDrifting(bool bulletSteps) {
  // Only the movers' bounds change in a Bullet step. While they are few, the queries test them
  // where they are and their surveys keep holding for everything else; a mover that stops
  // (falls asleep, or a static placed) ends the surveys once, since they left it out. Many
  // movers (a wall knocked down) would cost more one by one than walking the broadphase again.
  const bool few = bulletSteps && movers.size() <= kMaxDrifting;
  bool stopped = false;
  drifting.clear();
  for (Body* b : live) {
    const bool now = few && b->lookedAt && !b->query;
    stopped |= b->drifting && !now;
    b->drifting = now;
    if (now) drifting.push_back(b);
  }
  bulletStepped = bulletSteps && !few;
  if (stopped || bulletStepped) ++bulletEpoch;
}

void PhysicsWorld::Impl::Survey(Body& q, const btVector3& lo, const btVector3& hi) {
  // Most steps a query finds nothing; one broadphase walk over where it is heading serves the
  // next several, until Bullet's objects or bounds change. While all of Bullet is stepping they
  // change every step, so the walk covers only the bounds themselves.
  btVector3 aheadLo = lo, aheadHi = hi;
  const bool still = !bulletStepped;
  if (still && q.hasFrom) {
    const btVector3 ahead = (q.object->getWorldTransform().getOrigin() - q.from.getOrigin()) * kSurveySteps;
    aheadLo += ahead;
    aheadHi += ahead;
  }
  const btScalar m = still ? kSurveyMargin : 0.f;
  const btVector3 margin(m, m, m);
  q.regionLo = lo;
  q.regionLo.setMin(aheadLo);
  q.regionLo -= margin;
  q.regionHi = hi;
  q.regionHi.setMax(aheadHi);
  q.regionHi += margin;
  q.regionEpoch = bulletEpoch;
  q.nearby.clear();
  Surveyor surveyor(q.nearby);
  broadphase->aabbTest(q.regionLo, q.regionHi, surveyor);
}

void PhysicsWorld::Impl::QueryPairs(std::vector<Contact>& out) {
  // Two query colliders meet only where their layers do; in the game none do, so the pair loop
  // runs only when some pair of the layers present is not ignored.
  if (queried.size() < 2) return;
  std::uint32_t present = 0;
  for (const Body* q : queried) present |= 1u << q->layer;
  bool any = false;
  for (std::uint32_t as = present; as && !any; as &= as - 1)
    for (std::uint32_t bs = as; bs && !any; bs &= bs - 1)
      any = owner.layers_.Get(std::countr_zero(as), std::countr_zero(bs)) != PairMode::Ignore;
  if (!any) return;
  for (std::size_t i = 0; i < queried.size(); ++i)
    for (std::size_t j = i + 1; j < queried.size(); ++j) {
      Body& a = *queried[i];
      Body& b = *queried[j];
      if (!Allows(a, b)) continue;
      TouchCollector touch(a.object);
      const btScalar begin = BeginDistance(*a.shape, *b.shape);
      touch.m_closestDistanceThreshold = std::max(begin, kStayDistance);
      world->contactPairTest(a.object, b.object, touch);
      Collider* other = b.colliders[0];
      const bool had = Had(a, other->state_->serial);
      for (const TouchPoint& t : touch.touches)
        if (t.distance < begin || (had && t.distance < kStayDistance)) {
          out.push_back(MakeContact(a.colliders[0], other, FromBt(t.point)));
          break;
        }
    }
}

void PhysicsWorld::Impl::RaycastQueried(const btVector3& from, const btVector3& to,
                                        btCollisionWorld::RayResultCallback& cb) {
  btTransform a, b;
  a.setIdentity();
  b.setIdentity();
  a.setOrigin(from);
  b.setOrigin(to);
  for (Body* q : queried)
    btCollisionWorld::rayTestSingle(a, b, q->object, q->shape.get(), q->object->getWorldTransform(), cb);
}

}  // namespace vx
