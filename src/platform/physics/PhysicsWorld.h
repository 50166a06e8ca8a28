#pragma once
// The scene's physics: Bullet behind our components. One fixed step syncs moved transforms in,
// simulates, writes dynamic poses back and delivers enter events. Single-threaded and
// deterministic: the same scene and inputs give the same results on every run.
//
// Enter events: a pair of colliders begins touching on its first contact point and can begin
// again only after a step in which it had none. It raises OnTriggerEnter when either side is a
// trigger, else OnCollisionEnter (Collision::gameObject is the other collider's own object),
// provided one side is a trigger or has a rigid body and the layer table does not ignore the
// pair. Both sides hear it, and so does the object of a body whose child collider touched.
// Events go out after the step ordered by object ids; anything switched off by an earlier
// callback hears nothing more.
#include <cstdint>
#include <memory>

#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneCamera.h"
#include "platform/physics/Layers.h"

namespace vx {

class Collider;
class Rigidbody;

struct RaycastHit {
  GameObject* gameObject = nullptr;  // the collider's own object
  Collider* collider = nullptr;
  Vec3 point{0.f};
  Vec3 normal{0.f};
  float distance = 0.f;
};

class PhysicsWorld final : public PhysicsStepper {
 public:
  // Creates the world and hands it to the scene (or returns the one already there). Colliders
  // and bodies already enabled in the scene join it.
  static PhysicsWorld& Install(Scene& scene);
  // The scene's world, or null when none is installed.
  static PhysicsWorld* Of(Scene& scene);

  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Bullet starts over: a new broadphase tree, pair cache, manifolds and solver, which the
  // colliders and bodies enabled now join in the order they were made.
  // A long run teaches Bullet a history (the tree's shape, the order of its pairs and contacts)
  // that steers later results; a game restarts it where a level begins, so that every level
  // plays the same however many came before. The layer table, gravity and settings stay.
  void Restart();

  Vec3 gravity() const;
  void SetGravity(const Vec3& g);

  // The layer table. Edits take effect from the next step or query.
  LayerMatrix& layers() { return layers_; }
  const LayerMatrix& layers() const { return layers_; }
  void SetLayers(const LayerMatrix& m) { layers_ = m; }

  // A kinematic body that jumps further than this in one step is taken as teleported, so it gets
  // no velocity from the jump (and pushes nothing with it).
  float teleportDistance = 2.f;
  // Seconds a dynamic body must stay nearly still before it falls asleep and costs nothing.
  float sleepAfter = 2.f;

  // PhysicsStepper.
  void Step(float dt) override;
  // The object of the first collider along the ray, triggers included (press areas on the
  // ground may be triggers); null when nothing is hit within maxDistance.
  GameObject* Raycast(const Ray& ray, float maxDistance) override;
  // The nearest hit on a collider whose layer is in layerMask (bit per layer).
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, bool includeTriggers = true,
               std::uint32_t layerMask = 0xffffffffu);

  // Brings Bullet up to date with the scene (moved transforms, edited fields, new colliders)
  // without stepping. Step and Raycast do this themselves.
  void Sync();

  // Diagnostics for tests and benchmarks.
  std::size_t objectCount() const;  // Bullet objects in the world
  std::size_t awakeCount() const;   // dynamic bodies not asleep
  std::size_t touchingPairCount() const;
  // A hash of every body's pose (and velocity for dynamic ones), in a stable order.
  std::uint64_t StateHash() const;

  struct Impl;

 private:
  friend class Collider;
  friend class Rigidbody;
  Scene& scene_;
  LayerMatrix layers_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vx
