#pragma once
// Bookkeeping shared by the physics sources. Never included by public headers: Bullet stays
// behind the components.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/DynamicsWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace vx {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// One Bullet object: a static collider, a rigid body's solid (or trigger-only) shape, or a
// trigger riding on a rigid body that also has solid colliders.
struct Body {
  static constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);

  // Shape: what Bullet tests, and which collider each part of it stands for.
  btCollisionObject* object = nullptr;           // Bullet's object (the rigid body's own for main bodies)
  std::unique_ptr<btCollisionObject> ownObject;  // static colliders and riding triggers
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btCollisionShape>> childShapes;  // compound parts
  std::vector<Collider*> colliders;  // compound child index -> collider; one entry otherwise
  bool compound = false;
  bool trigger = false;
  bool empty = false;     // a rigid body without colliders: simulated, never touches anything
  bool mainBody = false;  // a rigid body's own Bullet object

  // Motion: whose pose it follows, and where it is filed.
  Rigidbody* rb = nullptr;     // the body this moves with, null for static colliders
  Transform* frame = nullptr;  // whose pose the Bullet object follows
  Vec3 offset{0.f};            // single shape: centre in the frame's rotated space
  int layer = 0;               // the layer it was added with; a change re-adds it before the next query
  std::uint64_t serial = 0;
  std::size_t listIndex = 0;   // in the world's live list
  // Besides its frame, the transforms whose changes it must see (a compound's parts); each tells
  // the world through its FrameWatch.
  std::vector<Transform*> watching;

  // Flags for one step, set and consumed by the step's own passes.
  bool inWorld = false;
  bool fresh = false;          // just built from the current transforms: the next push skips it
  bool touched = false;        // in the next sync's list of bodies to visit (see Touch)
  bool movedThisStep = false;  // static: added or moved since the last step, so awake for it
  bool awakeBefore = false;    // dynamic: awake when the step began
  bool lookedAt = false;       // awake when the step began, so its pairs were computed
  bool drifting = false;       // moving in Bullet this step, and tested by queries one by one
  std::size_t touchedIndex = 0;
  std::size_t restlessIndex = kNotListed;  // in the world's restless list, if there

  // Query survey (see QueryColliders.cpp): query colliders stay out of Bullet's broadphase and
  // find what they touch by a sweep and a contact test each step.
  bool query = false;
  bool hasFrom = false;                      // a pose to sweep from; false after a placement or teleport
  btTransform from;                          // where the last query left it
  btScalar halfExtent = 0.f;                 // half its thinnest extent: shorter moves are not swept
  std::vector<std::uint64_t> queryTouching;  // other colliders' serials touched after it, sorted
  std::vector<std::uint64_t> queryNext;      // the step's list being built, kept for its storage
  // What Bullet held around where it is heading: every object whose bounds met the region, valid
  // while regionEpoch is the world's bulletEpoch.
  std::vector<Body*> nearby;
  btVector3 regionLo{0, 0, 0}, regionHi{0, 0, 0};
  std::uint64_t regionEpoch = 0;
  std::size_t queryIndex = 0;

  // The broadphase pairs it is in, kept by PairIndex, so a step where only a few objects move
  // tests just their pairs.
  std::vector<btBroadphaseProxy*> paired;

  bool isMain() const { return mainBody; }
  bool hasRigidbody() const { return rb != nullptr; }
  int currentLayer() const { return LayerMatrix::Clamp(frame->gameObject().layer); }
  Collider* ColliderAt(int childIndex) const {
    if (colliders.empty()) return nullptr;
    if (!compound) return colliders[0];
    return childIndex >= 0 && static_cast<std::size_t>(childIndex) < colliders.size() ? colliders[childIndex]
                                                                                       : nullptr;
  }
};

// The bodies that follow one transform. The transform tells it when it moves or its object's
// layer changes, and it puts them on the next sync's list.
struct FrameWatch final : TransformWatcher {
  explicit FrameWatch(PhysicsWorld::Impl& w) : world(w) {}
  void Changed(Transform& t) override;
  PhysicsWorld::Impl& world;
  Body* first = nullptr;    // mostly the only one
  std::vector<Body*> more;  // colliders sharing an object, a compound's parts
};

inline Body* BodyOf(const btCollisionObject* o) { return o ? static_cast<Body*>(o->getUserPointer()) : nullptr; }

struct Collider::State {
  PhysicsWorld* world = nullptr;
  std::uint64_t serial = 0;  // new on every registration, so stale events never match
  bool registered = false;
  bool pending = false;
  Body* body = nullptr;       // where the collider lives now
  std::unique_ptr<Body> own;  // static body or riding trigger, owned here
  Rigidbody* attached = nullptr;
  // What the shape was built from, to notice edits.
  ColliderShape kind = ColliderShape::Box;
  Vec3 dims{0.f};
  int direction = 1;
  Vec3 center{0.f};
  bool trigger = false;
  Vec3 scale{1.f};
  // The last body search: its answer, the transforms up to the root and the body epoch it saw.
  std::vector<const Transform*> chain;
  Rigidbody* attachedFound = nullptr;
  std::uint64_t attachEpoch = 0;
};

struct Rigidbody::State {
  PhysicsWorld* world = nullptr;
  std::uint64_t serial = 0;
  bool registered = false;
  bool dirty = false;
  bool everInWorld = false;
  bool teleport = false;  // the next sync sets the pose without implying a velocity
  std::unique_ptr<btEmptyShape> emptyShape;
  std::unique_ptr<btRigidBody> bt;
  std::unique_ptr<Body> main;
  std::vector<Body*> riders;  // riding triggers (owned by their colliders)
  // Applied values, to notice edits of the public fields.
  bool kinematic = false;
  bool gravity = true;
  float mass = 1.f;
  float drag = 0.f;
  float angularDrag = 0.05f;
};

// Sorted key of two colliders that touch, ordered by their objects' ids, then serials.
struct PairKey {
  std::uint64_t idA = 0, idB = 0;
  std::uint64_t serialA = 0, serialB = 0;
  bool operator==(const PairKey&) const = default;
  auto operator<=>(const PairKey&) const = default;
};

struct Contact {
  PairKey key;
  Vec3 point{0.f};
  // The key's colliders; valid while the pair is in the touching list, which drops a collider's
  // pairs when it leaves the world.
  const Collider* a = nullptr;
  const Collider* b = nullptr;
};

class VxDispatcher;
class VxFilter;

struct PhysicsWorld::Impl {
  // `reused`: a restarted world's configuration, whose pools are kept for their memory only.
  explicit Impl(PhysicsWorld& owner, std::unique_ptr<btDefaultCollisionConfiguration> reused = nullptr);
  ~Impl();

  PhysicsWorld& owner;
  // Destroyed in reverse: the world before what it uses.
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<VxDispatcher> dispatcher;
  std::unique_ptr<VxFilter> filter;
  std::unique_ptr<PairIndex> pairIndex;  // told of every pair the broadphase adds or drops
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<DynamicsWorld> world;

  std::uint64_t nextSerial = 1;
  std::unordered_map<std::uint64_t, Collider*> colliders;  // registered, by serial
  std::unordered_map<std::uint64_t, Rigidbody*> bodies;    // registered, by serial
  std::vector<Collider*> pending;    // registered, waiting for a Bullet object
  std::vector<Rigidbody*> dirty;     // rigid bodies whose shape must be rebuilt
  std::vector<Body*> live;           // every Body that exists, in world or not
  std::vector<Body*> queried;        // bodies in the world as query colliders
  // The next sync's bodies to visit: moved, edited, just built or given a velocity (Touch); the
  // rest have nothing to apply. Entries of bodies destroyed meanwhile are null.
  std::vector<Body*> touched;
  std::vector<Body*> visiting;  // the sync's touched bodies in live order, kept for its storage
  // Main bodies in Bullet, dynamic and without gravity: they may come to rest and become query
  // colliders, so every sync looks at them (characters pushing boxes about).
  std::vector<Body*> restless;
  std::vector<btCollisionObject*> movers;  // a step's awake objects in Bullet's world
  std::vector<Body*> drifting;             // the step's drifting bodies (see MarkDrifting)
  // Solid (non-trigger) bodies in the world per layer, and the layers that can push nothing
  // because every layer they meet as Solid is empty right now.
  std::array<int, kLayerCount> solidCount{};
  std::uint32_t idleLayers = 0;
  bool idleStale = true;
  std::uint32_t idleSeen = 0;    // the idle layers every query collider was last checked against
  bool recheckQueries = true;    // they changed halfway through a sync: check all at the next
  std::vector<Body*> candidates;     // one query's broadphase finds, kept for its storage
  std::vector<Contact> touching;     // pairs touching after the last step, sorted by key
  std::vector<Contact> collected;    // the step's own lists, kept for their storage
  std::vector<Contact> keptScratch, freshScratch;
  std::vector<Collider*> replaceScratch;  // a sync's colliders to rebuild, kept for its storage
  std::vector<Transform*> changedScratch;  // a sync's moved transforms, whose flags it clears
  std::uint64_t layersVersion = 0;
  // Epochs: each moves on, once, at every event that may end what was kept before it; a copy
  // taken with what was kept says whether it still holds.
  // rbEpoch: a rigid body registered or unregistered (Register, Unregister), which may change
  // the body any collider moves with (AttachedNow's answers, with Collider::State::attachEpoch).
  std::uint64_t rbEpoch = 1;
  // bulletEpoch: an object joined or left Bullet's world (AddToWorld, RemoveFromWorld), or the
  // movers' bounds changed in a way the queries do not follow (MarkDrifting). A query's survey
  // of what lies around it (Body::nearby, with regionEpoch) holds until then. Every body leaves
  // the world before it is destroyed, so leaving is what keeps a freed body out of the surveys.
  std::uint64_t bulletEpoch = 1;
  bool bulletStepped = false;  // this step moved too many bounds to track: likely again next step
  bool stepping = false;

  // Registration, from the components.
  void Register(Collider& c);
  void Unregister(Collider& c);
  void Register(Rigidbody& rb);
  void Unregister(Rigidbody& rb);
  void MarkDirty(Rigidbody& rb);

  // Bodies.
  void Track(Body& b);
  void Untrack(Body& b);
  void Touch(Body& b);
  void Rewatch(Body& b);  // follows a compound's parts' transforms
  void Watch(Body& b, Transform& t);
  void Unwatch(Body& b, Transform& t);
  void NoteRestless(Body& b);
  void AddToWorld(Body& b);
  void RemoveFromWorld(Body& b);
  bool QueryEligible(const Body& b);
  bool PushesNothing(int layer);
  btScalar BeginDistance(const btCollisionShape& a, const btCollisionShape& b) const;
  void CountSolid(const Body& b, int delta);
  void RefreshIdleLayers();
  void EnterQuery(Body& b);
  void LeaveQuery(Body& b);
  void RunQueries(std::vector<Contact>& out);
  void QueryOne(Body& q, std::vector<Contact>& out);
  void Survey(Body& q, const btVector3& lo, const btVector3& hi);
  void MarkDrifting(bool bulletSteps);
  void QueryPairs(std::vector<Contact>& out);
  void RaycastQueried(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb);
  void WakeTouching(const btCollisionObject* obj);
  void DetachCollider(Collider& c);
  void PlaceStatic(Collider& c);
  void Rebuild(Rigidbody& rb);
  std::vector<Collider*> GatherColliders(Rigidbody& rb) const;
  void ReleaseParts(Rigidbody& rb, const std::vector<Collider*>& cols);
  void BuildMain(Rigidbody& rb, const std::vector<Collider*>& mainCols, bool trigger);
  void AddRiders(Rigidbody& rb, const std::vector<Collider*>& riders);
  void ApplyBodySettings(Rigidbody& rb);
  // Applies edited fields of a registered body at once (kinematic switch re-adds it).
  void RefreshSettings(Rigidbody& rb);
  void SetPose(Body& b, bool teleport);

  // Steps.
  void Flush();
  void SyncTransforms();
  void ApplyEdits();
  void ApplyEdits(Body& b, std::vector<Collider*>& replace);
  void TouchQueriesAfter(std::size_t listIndex, std::size_t next);
  void PushPoses();
  void WriteBack();
  void CollectContacts(std::vector<Contact>& out);
  void Deliver(const std::vector<Contact>& begins);
  void DeliverSide(std::uint64_t self, std::uint64_t other, bool trigger, const Vec3& point);
  void DropPairsOf(std::uint64_t serial);
  Collider* ResolveCollider(std::uint64_t serial) const;
  Rigidbody* ResolveBody(std::uint64_t serial) const;

  // Rules shared by the broadphase filter and the dispatcher.
  bool Allows(const Body& a, const Body& b) const;
  bool Pushes(const Body& a, const Body& b) const;
  bool NoResponse(const Body& b) const;

  Rigidbody* FindAttached(const Collider& c) const;
  Rigidbody* AttachedNow(Collider& c);  // FindAttached, cached
  static bool IsDynamic(const Body& b) { return b.isMain() && !b.rb->state_->kinematic && !b.empty; }
  static void RecordShape(Collider& c, const Vec3& scale);
  static bool ShapeEdited(const Collider& c);
  static bool SettingsEdited(const Rigidbody& rb);
  static Contact MakeContact(Collider* ca, Collider* cb, const Vec3& point);
};

// Both run on every body a sync visits, so they stay inline and compare fields only.
inline bool PhysicsWorld::Impl::SettingsEdited(const Rigidbody& rb) {
  const auto& s = *rb.state_;
  return rb.isKinematic != s.kinematic || rb.useGravity != s.gravity || rb.mass != s.mass || rb.drag != s.drag ||
         rb.angularDrag != s.angularDrag;
}

inline bool PhysicsWorld::Impl::ShapeEdited(const Collider& c) {
  // The kind was recorded from this very object, whose type never changes: no virtual call.
  const auto& s = *c.state_;
  if (c.center.get() != s.center || c.isTrigger != s.trigger) return true;
  switch (s.kind) {
    case ColliderShape::Box: return static_cast<const BoxCollider&>(c).size.get() != s.dims;
    case ColliderShape::Sphere: return static_cast<const SphereCollider&>(c).radius != s.dims.x;
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      return cap.radius != s.dims.x || cap.height != s.dims.y || cap.direction != s.direction;
    }
  }
  return false;
}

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

// Rigid body's poses: the world pose of a body's frame plus the single-shape offset.
btTransform FramePose(const Transform& t, const Vec3& offset);
// The Bullet shape of one collider at this absolute scale.
std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, const Vec3& absScale);

}  // namespace vx
