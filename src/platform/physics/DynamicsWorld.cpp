#include "platform/physics/DynamicsWorld.h"

#include <algorithm>

#include "platform/physics/PhysicsInternal.h"

namespace vx {

namespace {

Body* BodyOfProxy(const btBroadphaseProxy* p) { return BodyOf(static_cast<const btCollisionObject*>(p->m_clientObject)); }

void Forget(Body* b, const btBroadphaseProxy* other) {
  if (!b) return;
  auto it = std::find(b->paired.begin(), b->paired.end(), other);
  if (it == b->paired.end()) return;
  *it = b->paired.back();
  b->paired.pop_back();
}

}  // namespace

btBroadphasePair* PairIndex::addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) {
  if (Body* ba = BodyOfProxy(a)) ba->paired.push_back(b);
  if (Body* bb = BodyOfProxy(b)) bb->paired.push_back(a);
  return nullptr;
}

void* PairIndex::removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher*) {
  Forget(BodyOfProxy(a), b);
  Forget(BodyOfProxy(b), a);
  return nullptr;
}

// Bullet keeps the time at rest before sleep in a global; this world uses its own.
void DynamicsWorld::updateActivationState(btScalar timeStep) {
  const btScalar saved = gDeactivationTime;
  gDeactivationTime = std::max(sleepAfter_, 1e-3f);
  btDiscreteDynamicsWorld::updateActivationState(timeStep);
  gDeactivationTime = saved;
}

// Bullet predicts the motion of every dynamic body, asleep or not; a sleeper has no velocity and
// its prediction is never used (only awake bodies are integrated), so it is skipped.
void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
    body->applyDamping(timeStep);
    body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
  }
}

void DynamicsWorld::StepMovers(btScalar dt, std::vector<btCollisionObject*>& movers) {
  for (btCollisionObject* o : movers)
    if (btRigidBody* body = btRigidBody::upcast(o); body && body->isKinematicObject()) body->saveKinematicState(dt);
  btDispatcherInfo& info = getDispatchInfo();
  info.m_timeStep = dt;
  info.m_stepCount = 0;
  info.m_debugDraw = getDebugDrawer();
  // Bullet visits objects in its array's order; the broadphase tree and the order it finds new
  // pairs in depend on it. With many movers its own pass over every object is the cheaper way.
  const bool many = movers.size() * 4 > static_cast<std::size_t>(m_collisionObjects.size());
  if (many) {
    updateAabbs();  // the active objects: the movers
  } else {
    std::sort(movers.begin(), movers.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
      return a->getWorldArrayIndex() < b->getWorldArrayIndex();
    });
    for (btCollisionObject* o : movers) updateSingleAabb(o);
  }
  computeOverlappingPairs();

  // The pairs with a mover in the order Bullet's own pass would reach them: the pair array's.
  // Every other pair joins two sleepers, which that pass leaves alone. When most pairs have a
  // mover, walking the array itself is cheaper than finding them.
  pairs_.clear();
  btOverlappingPairCache* cache = m_broadphasePairCache->getOverlappingPairCache();
  btBroadphasePairArray& all = cache->getOverlappingPairArray();
  std::size_t reach = 0;
  for (btCollisionObject* o : movers) reach += BodyOf(o)->paired.size();
  if (reach * 2 > static_cast<std::size_t>(all.size())) {
    for (int i = 0; i < all.size(); ++i) {
      btBroadphasePair& p = all[i];
      if (static_cast<const btCollisionObject*>(p.m_pProxy0->m_clientObject)->isActive() ||
          static_cast<const btCollisionObject*>(p.m_pProxy1->m_clientObject)->isActive())
        pairs_.push_back(&p);
    }
  } else {
    for (btCollisionObject* o : movers) {
      btBroadphaseProxy* self = o->getBroadphaseHandle();
      for (btBroadphaseProxy* other : BodyOf(o)->paired)
        if (btBroadphasePair* p = cache->findPair(self, other)) pairs_.push_back(p);
    }
    std::sort(pairs_.begin(), pairs_.end());
    pairs_.erase(std::unique(pairs_.begin(), pairs_.end()), pairs_.end());
  }
  auto* dispatcher = static_cast<btCollisionDispatcher*>(m_dispatcher1);
  btNearCallback nearCallback = dispatcher->getNearCallback();
  bool metDynamic = false;
  for (btBroadphasePair* p : pairs_) {
    const auto* a = static_cast<const btCollisionObject*>(p->m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p->m_pProxy1->m_clientObject);
    metDynamic |= !a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject();
    nearCallback(*p, *dispatcher, info);
  }
  if (!metDynamic) return;
  // The rest of Bullet's step, as it would run it.
  calculateSimulationIslands();
  getSolverInfo().m_timeStep = dt;
  solveConstraints(getSolverInfo());
  integrateTransforms(dt);
  updateActions(dt);
  updateActivationState(dt);
  synchronizeMotionStates();
  clearForces();
}

}  // namespace vx
