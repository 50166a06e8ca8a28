#pragma once
// Bullet's dynamics world with two shortcuts the game's scenes need. Never included by public
// headers.
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace vx {

// Keeps, for every object in the broadphase, the pairs it is in (on its Body), so a step can
// reach one object's pairs without walking every pair of the world. Told by the pair cache
// whenever a pair is added or removed.
class PairIndex final : public btOverlappingPairCallback {
 public:
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override;
  void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) override;
  // The pair cache removes a leaving proxy's pairs one by one through the call above.
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}
};

class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  DynamicsWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c,
                const float& sleepAfter)
      : btDiscreteDynamicsWorld(d, b, s, c), sleepAfter_(sleepAfter) {}

  // A step in which every dynamic body sleeps and only `movers` are awake: kinematic bodies,
  // riding triggers and moved statics (a swinging arm past a sleeping wall). It does what
  // `stepSimulation` would: the kinematic bodies' velocities, the movers' bounds in world order,
  // the broadphase update, and the narrowphase of every pair with a mover, in the pair cache's
  // order. Islands, solver, integration and sleep would change nothing unless a mover met a
  // dynamic body (a kinematic body wakes what it touches), so they run only then. This holds
  // while the world has no constraints, actions, motion states or continuous collision.
  void StepMovers(btScalar dt, std::vector<btCollisionObject*>& movers);

 protected:
  void updateActivationState(btScalar timeStep) override;
  void predictUnconstraintMotion(btScalar timeStep) override;

 private:
  const float& sleepAfter_;
  std::vector<btBroadphasePair*> pairs_;  // one mover step's pairs, kept for their storage
};

}  // namespace vx
