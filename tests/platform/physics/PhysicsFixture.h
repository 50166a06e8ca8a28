/*
 * Builds small physics scenes for tests and records which enter events each object hears. A test
 * gets its own Scene with a PhysicsWorld installed in it, fills it through Box and Ball, then
 * moves objects and steps the world. Both builders attach a Probe, whose callbacks log names in
 * the order they arrive, so expectations can compare whole vectors. Objects belong to the scene,
 * so a returned reference is good only until the scene destroys that object.
 */
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace vxtest {

using namespace vx;

// Records what the world delivers to its object.
struct Probe : Behaviour {
  std::vector<std::string> triggers;
  std::vector<std::string> collisions;
  std::vector<Collision> hits;
  std::function<void(Collider&)> onTrigger;
  std::function<void(const Collision&)> onCollision;
  void OnTriggerEnter(Collider& other) override {
    triggers.push_back(other.gameObject().name);
    // The name is logged before the hook runs, so the entry survives even if the hook destroys the
    // other object.
    if (onTrigger) onTrigger(other);
  }
  void OnCollisionEnter(const Collision& c) override {
    collisions.push_back(c.gameObject->name);
    hits.push_back(c);
    if (onCollision) onCollision(c);
  }
  std::size_t events() const { return triggers.size() + collisions.size(); }
};

enum class Kind { Static, Kinematic, Dynamic };

inline const char* KindName(Kind k) {
  return k == Kind::Static ? "static" : k == Kind::Kinematic ? "kinematic" : "dynamic";
}

struct PhysicsTest : ::testing::Test {
  Scene scene;
  // Must stay below scene: members initialise in declaration order, and Install needs a live
  // Scene.
  PhysicsWorld& world = PhysicsWorld::Install(scene);

  GameObject& Box(const std::string& name, Kind kind, Vec3 pos, Vec3 size = Vec3(1.f), bool trigger = false,
                  int layer = 0) {
    GameObject& o = scene.CreateObject(name);
    o.layer = layer;
    o.transform().SetPosition(pos);
    auto& c = o.AddComponent<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    AddBody(o, kind);
    o.AddComponent<Probe>();
    return o;
  }
  GameObject& Ball(const std::string& name, Kind kind, Vec3 pos, float radius = 0.5f, bool trigger = false,
                   int layer = 0) {
    GameObject& o = scene.CreateObject(name);
    o.layer = layer;
    o.transform().SetPosition(pos);
    auto& c = o.AddComponent<SphereCollider>();
    c.radius = radius;
    c.isTrigger = trigger;
    AddBody(o, kind);
    o.AddComponent<Probe>();
    return o;
  }
  static void AddBody(GameObject& o, Kind kind) {
    // Static means no Rigidbody at all, just a collider.
    if (kind == Kind::Static) return;
    auto& rb = o.AddComponent<Rigidbody>();
    rb.isKinematic = kind == Kind::Kinematic;
    // Without gravity, a test's own moves and contacts are what shift a body; a falling test turns
    // it back on.
    rb.useGravity = false;
    rb.startAsleep = false;
  }
  // Requires a Probe on the object, since the lookup is dereferenced unchecked.
  static Probe& P(GameObject& o) { return *o.GetComponent<Probe>(); }
  void Steps(int n) {
    // Each step is 0.02 s, so Steps(60) simulates 1.2 s.
    for (int i = 0; i < n; ++i) world.Step(0.02f);
  }
};

}  // namespace vxtest
