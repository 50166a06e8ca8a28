// Enter events: which pairs raise them, how often, and who hears them.
#include "PhysicsFixture.h"

#include <algorithm>

namespace vxtest {
namespace {

struct PairCase {
  Kind mover;
  bool moverTrigger;
  Kind target;
  bool targetTrigger;
  bool expectTrigger;  // trigger-enter rather than collision-enter
};

class PairEvents : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

// The mover slides through the target; both sides hear exactly one enter of the right kind.
TEST_P(PairEvents, BothSidesHearOneEnter) {
  const PairCase pc = GetParam();
  GameObject& target = Box("target", pc.target, Vec3(0.f), Vec3(1.f), pc.targetTrigger);
  GameObject& mover = Ball("mover", pc.mover, Vec3(-3.f, 0.f, 0.f), 0.4f, pc.moverTrigger);
  for (int i = 0; i < 40; ++i) {
    if (pc.mover != Kind::Dynamic)
      mover.transform().Translate(Vec3(0.15f, 0.f, 0.f));
    else
      mover.GetComponent<Rigidbody>()->SetVelocity(Vec3(7.5f, 0.f, 0.f));
    world.Step(0.02f);
  }
  auto& want = pc.expectTrigger ? P(target).triggers : P(target).collisions;
  auto& wantMover = pc.expectTrigger ? P(mover).triggers : P(mover).collisions;
  EXPECT_EQ(want, std::vector<std::string>{"mover"});
  EXPECT_EQ(wantMover, std::vector<std::string>{"target"});
  EXPECT_EQ(P(target).events(), 1u);
  EXPECT_EQ(P(mover).events(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, PairEvents,
    ::testing::Values(
        // Bullet's default filtering drops these two families; runners and shots depend on them.
        PairCase{Kind::Kinematic, true, Kind::Static, false, true},
        PairCase{Kind::Kinematic, false, Kind::Static, true, true},
        PairCase{Kind::Kinematic, true, Kind::Kinematic, false, true},
        PairCase{Kind::Kinematic, false, Kind::Kinematic, true, true},
        PairCase{Kind::Kinematic, true, Kind::Kinematic, true, true},
        PairCase{Kind::Kinematic, false, Kind::Kinematic, false, false},
        PairCase{Kind::Kinematic, false, Kind::Static, false, false},
        // A static moved through its transform into a static trigger (a press area).
        PairCase{Kind::Static, false, Kind::Static, true, true},
        PairCase{Kind::Dynamic, true, Kind::Static, false, true},
        PairCase{Kind::Kinematic, false, Kind::Dynamic, false, false}),
    [](const auto& info) {
      const PairCase& c = info.param;
      return std::string(KindName(c.mover)) + (c.moverTrigger ? "Trigger" : "Solid") + "_" + KindName(c.target) +
             (c.targetTrigger ? "Trigger" : "Solid");
    });

TEST_F(PhysicsTest, TwoStaticSolidsRaiseNothing) {
  GameObject& a = Box("a", Kind::Static, Vec3(0.f));
  GameObject& b = Box("b", Kind::Static, Vec3(3.f, 0.f, 0.f));
  Steps(1);
  b.transform().SetPosition(Vec3(0.5f, 0.f, 0.f));
  Steps(3);
  EXPECT_EQ(P(a).events() + P(b).events(), 0u);
}

// Resting right at the contact margin, points come and go; the pair begins once and again
// only after a real separation.
TEST_F(PhysicsTest, EnterOnceWhileTouchingAndAgainAfterSeparating) {
  GameObject& gate = Box("gate", Kind::Static, Vec3(0.f), Vec3(1.f), true);
  GameObject& runner = Ball("runner", Kind::Kinematic, Vec3(-5.f, 0.f, 0.f), 0.5f);
  runner.transform().SetPosition(Vec3(-1.f, 0.f, 0.f));  // surfaces exactly touching
  for (int i = 0; i < 60; ++i) {
    const float jitter = (i % 3 - 1) * 0.004f;
    runner.transform().SetPosition(Vec3(-1.f + jitter, 0.f, 0.f));
    world.Step(0.02f);
  }
  for (int i = 0; i < 30; ++i) {
    runner.transform().SetPosition(Vec3(-0.6f, 0.f, 0.01f * (i % 2)));  // deep inside, shifting
    world.Step(0.02f);
  }
  EXPECT_EQ(P(gate).triggers.size(), 1u);
  runner.transform().SetPosition(Vec3(-4.f, 0.f, 0.f));
  Steps(2);
  EXPECT_EQ(world.touchingPairCount(), 0u);
  runner.transform().SetPosition(Vec3(-0.8f, 0.f, 0.f));
  Steps(2);
  EXPECT_EQ(P(gate).triggers.size(), 2u);
  EXPECT_EQ(P(runner).triggers.size(), 2u);
}

TEST_F(PhysicsTest, LayerTableChoosesIgnoreReportOrPush) {
  constexpr int kShot = 8, kBox = 9, kRunner = 10;
  world.layers().Set(kShot, kBox, PairMode::ReportOnly);
  world.layers().Set(kRunner, kBox, PairMode::Solid);
  world.layers().Set(kShot, kRunner, PairMode::Ignore);
  GameObject& box = Box("box", Kind::Dynamic, Vec3(0.f), Vec3(1.f), false, kBox);
  GameObject& shot = Ball("shot", Kind::Kinematic, Vec3(0.f, 0.f, -3.f), 0.3f, false, kShot);
  GameObject& runner = Ball("runner", Kind::Kinematic, Vec3(0.f, 0.f, -2.f), 0.3f, false, kRunner);
  // The shot flies straight through the box and the runner at 25 units/s.
  for (int i = 0; i < 20; ++i) {
    shot.transform().Translate(Vec3(0.f, 0.f, 0.5f));
    world.Step(0.02f);
  }
  EXPECT_EQ(P(box).collisions, std::vector<std::string>{"shot"});
  EXPECT_EQ(P(shot).collisions, std::vector<std::string>{"box"});
  EXPECT_EQ(P(runner).events(), 0u);
  EXPECT_LT(glm::length(box.GetComponent<Rigidbody>()->velocity()), 1e-3f);
  EXPECT_LT(glm::length(box.transform().position()), 1e-3f);

  // The runner walks into the box at 5 units/s: a Solid pair pushes.
  for (int i = 0; i < 30; ++i) {
    runner.transform().Translate(Vec3(0.f, 0.f, 0.1f));
    world.Step(0.02f);
  }
  EXPECT_EQ(P(box).collisions.back(), "runner");
  EXPECT_GT(box.transform().position().z, 0.5f);
  // Pushed along, not flung.
  EXPECT_LT(glm::length(box.GetComponent<Rigidbody>()->velocity()), 10.f);
}

TEST_F(PhysicsTest, DeactivatedObjectLeavesTheWorldAtOnce) {
  GameObject& trap = Box("trap", Kind::Static, Vec3(0.f), Vec3(2.f), true);
  GameObject& runner = Ball("runner", Kind::Kinematic, Vec3(5.f, 0.f, 0.f));
  Steps(1);
  const std::size_t before = world.objectCount();
  trap.SetActive(false);
  EXPECT_FALSE(trap.GetComponent<BoxCollider>()->inWorld());
  EXPECT_EQ(world.objectCount(), before - 1);
  EXPECT_EQ(world.Raycast(Ray{Vec3(0.f, 5.f, 0.f), Vec3(0.f, -1.f, 0.f)}, 10.f), nullptr);
  runner.transform().SetPosition(Vec3(0.f));
  Steps(5);
  EXPECT_EQ(P(runner).events(), 0u);
  // Back on while overlapping: a fresh enter.
  trap.SetActive(true);
  Steps(1);
  EXPECT_EQ(P(runner).triggers, std::vector<std::string>{"trap"});
  EXPECT_EQ(P(trap).triggers, std::vector<std::string>{"runner"});
}

TEST_F(PhysicsTest, DeactivatingAnAncestorRemovesChildColliders) {
  GameObject& segment = scene.CreateObject("segment");
  GameObject& gate = Box("gate", Kind::Static, Vec3(0.f), Vec3(2.f), true);
  gate.transform().SetParent(&segment.transform());
  GameObject& runner = Ball("runner", Kind::Kinematic, Vec3(0.f));
  segment.SetActive(false);
  Steps(3);
  EXPECT_FALSE(gate.GetComponent<BoxCollider>()->inWorld());
  EXPECT_EQ(P(runner).events(), 0u);
}

// A callback that destroys or switches off objects must not crash the delivery, and later
// events of the removed objects are dropped.
TEST_F(PhysicsTest, CallbacksMayDestroyAndDeactivateOthers) {
  GameObject& bomb = Box("bomb", Kind::Static, Vec3(0.f), Vec3(4.f), true);
  Ball("a", Kind::Kinematic, Vec3(0.f));
  GameObject& b = Ball("b", Kind::Kinematic, Vec3(0.5f, 0.f, 0.f));
  GameObject& c = Ball("c", Kind::Kinematic, Vec3(-0.5f, 0.f, 0.f));
  int calls = 0;
  P(bomb).onTrigger = [&](Collider& other) {
    ++calls;
    if (other.gameObject().name == "a") {
      scene.Destroy(&b);  // no frame running: freed at once
      c.SetActive(false);
    }
  };
  Steps(1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(P(bomb).triggers, std::vector<std::string>{"a"});
  EXPECT_EQ(P(c).events(), 0u);
  EXPECT_EQ(scene.Find("b"), nullptr);
  Steps(3);
  EXPECT_EQ(calls, 1);
}

TEST_F(PhysicsTest, CallbackDestroyingItsOwnPairInsideAFrame) {
  GameObject& wall = Box("wall", Kind::Static, Vec3(0.f, 0.f, 2.f), Vec3(4.f, 4.f, 1.f));
  const std::vector<std::string> names = {"shot0", "shot1", "shot2", "shot3", "shot4"};
  for (int i = 0; i < 5; ++i) {
    GameObject& s = Ball(names[i], Kind::Kinematic, Vec3(i * 0.5f - 1.f, 0.f, 0.f), 0.2f, true);
    P(s).onTrigger = [&, self = &s](Collider&) { scene.Destroy(self); };
  }
  // Both sides destroy the shot in the same delivery; the destroy happens at the frame's end.
  P(wall).onTrigger = [&](Collider& other) { scene.Destroy(&other.gameObject()); };
  for (int f = 0; f < 30; ++f) {
    for (const std::string& n : names)
      if (GameObject* s = scene.Find(n)) s->transform().Translate(Vec3(0.f, 0.f, 0.2f));
    scene.Frame(0.02);
  }
  EXPECT_EQ(P(wall).triggers.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(scene.Find("shot" + std::to_string(i)), nullptr);
}

// Colliders on children of a body move with it; the child's object and the body's object both
// hear the contact, the body's object once.
TEST_F(PhysicsTest, ChildCollidersBelongToTheBody) {
  GameObject& runner = scene.CreateObject("runner");
  auto& rb = runner.AddComponent<Rigidbody>();
  rb.isKinematic = true;
  auto& rootProbe = runner.AddComponent<Probe>();
  GameObject& head = scene.CreateObject("head", &runner.transform());
  head.transform().SetLocalPosition(Vec3(0.f, 1.f, 0.f));
  head.AddComponent<SphereCollider>().radius = 0.3f;
  auto& headProbe = head.AddComponent<Probe>();
  GameObject& feet = scene.CreateObject("feet", &runner.transform());
  feet.AddComponent<SphereCollider>().radius = 0.3f;
  GameObject& bar = Box("bar", Kind::Static, Vec3(0.f, 1.f, 3.f), Vec3(4.f, 0.2f, 0.2f), true);
  Steps(1);
  EXPECT_EQ(head.GetComponent<SphereCollider>()->attachedRigidbody(), &rb);
  for (int i = 0; i < 30; ++i) {
    runner.transform().Translate(Vec3(0.f, 0.f, 0.2f));
    world.Step(0.02f);
  }
  EXPECT_EQ(headProbe.triggers, std::vector<std::string>{"bar"});
  EXPECT_EQ(rootProbe.triggers, std::vector<std::string>{"bar"});
  EXPECT_EQ(P(bar).triggers, std::vector<std::string>{"head"});
}

TEST_F(PhysicsTest, CollisionCarriesTheOtherObjectAndAPoint) {
  GameObject& ground = Box("ground", Kind::Static, Vec3(0.f, -0.5f, 0.f), Vec3(10.f, 1.f, 10.f));
  ground.tag = "Ground";
  GameObject& ball = Ball("ball", Kind::Dynamic, Vec3(0.f, 2.f, 0.f), 0.5f);
  ball.GetComponent<Rigidbody>()->useGravity = true;
  Steps(60);
  ASSERT_EQ(P(ball).hits.size(), 1u);
  const Collision& hit = P(ball).hits[0];
  EXPECT_EQ(hit.gameObject, &ground);
  EXPECT_EQ(hit.collider, ground.GetComponent<BoxCollider>());
  EXPECT_EQ(hit.gameObject->tag, "Ground");
  EXPECT_NEAR(hit.point.y, 0.f, 0.1f);
  EXPECT_EQ(P(ground).collisions, std::vector<std::string>{"ball"});
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, DeliveryOrderFollowsObjectIds) {
  GameObject& zone = Box("zone", Kind::Static, Vec3(0.f), Vec3(6.f), true);
  // Created in reverse of their x so that Bullet's own order differs from ours.
  const char* names[] = {"r0", "r1", "r2", "r3", "r4"};
  for (int i = 4; i >= 0; --i) Ball(names[i], Kind::Kinematic, Vec3(i - 2.f, 0.f, 0.f), 0.2f);
  Steps(1);
  EXPECT_EQ(P(zone).triggers, (std::vector<std::string>{"r4", "r3", "r2", "r1", "r0"}));
}

TEST_F(PhysicsTest, WorldInstalledLateAdoptsExistingColliders) {
  Scene s;
  GameObject& gate = s.CreateObject("gate");
  gate.AddComponent<BoxCollider>().isTrigger = true;
  auto& gp = gate.AddComponent<Probe>();
  GameObject& runner = s.CreateObject("runner");
  runner.AddComponent<SphereCollider>();
  runner.AddComponent<Rigidbody>().isKinematic = true;
  PhysicsWorld& w = PhysicsWorld::Install(s);
  EXPECT_EQ(&PhysicsWorld::Install(s), &w);
  w.Step(0.02f);
  EXPECT_EQ(gp.triggers, std::vector<std::string>{"runner"});
}

}  // namespace
}  // namespace vxtest

namespace vxtest {
namespace {

// Statics that appear in or move into a sleeping body still meet it (shots without a body).
TEST_F(PhysicsTest, StaticsMeetSleepingBodies) {
  GameObject& crate = scene.CreateObject("crate");
  crate.AddComponent<BoxCollider>();
  crate.AddComponent<Rigidbody>().useGravity = false;
  crate.AddComponent<Probe>();
  Steps(3);
  ASSERT_TRUE(crate.GetComponent<Rigidbody>()->IsSleeping());
  GameObject& spawned = Ball("spawned", Kind::Static, Vec3(0.2f, 0.f, 0.f), 0.2f);
  GameObject& flying = Ball("flying", Kind::Static, Vec3(0.f, 0.f, -3.f), 0.2f);
  for (int i = 0; i < 10; ++i) {
    flying.transform().Translate(Vec3(0.f, 0.f, 0.3f));
    world.Step(0.02f);
  }
  EXPECT_EQ(P(crate).collisions, (std::vector<std::string>{"spawned", "flying"}));
  EXPECT_EQ(P(spawned).collisions, std::vector<std::string>{"crate"});
  EXPECT_TRUE(crate.GetComponent<Rigidbody>()->IsSleeping());
}

}  // namespace
}  // namespace vxtest

namespace vxtest {
namespace {

// A table handed over after objects exist, and an object moved to another layer, both apply
// to pairs the broadphase had already judged.
TEST_F(PhysicsTest, NewTablesAndLayersApplyToExistingObjects) {
  // Two statics that stay still and overlap: only a fresh look at the pair can find it.
  GameObject& gate = Box("gate", Kind::Static, Vec3(0.f), Vec3(1.f), true, 4);
  GameObject& runner = Ball("runner", Kind::Static, Vec3(0.f), 0.3f, false, 2);
  world.layers().SetAll(PairMode::Ignore);
  Steps(10);
  EXPECT_EQ(P(gate).events(), 0u);
  // A replacement table with as many edits as the world's own is still seen as new.
  LayerMatrix table;
  table.Set(3, 4, PairMode::Ignore);
  world.SetLayers(table);
  Steps(2);
  EXPECT_EQ(P(gate).triggers, std::vector<std::string>{"runner"});
  // Moving the runner to an ignored layer ends the pair; back again, it begins again.
  runner.layer = 3;
  Steps(2);
  EXPECT_EQ(world.touchingPairCount(), 0u);
  runner.layer = 2;
  Steps(2);
  EXPECT_EQ(P(gate).triggers.size(), 2u);
}

}  // namespace
}  // namespace vxtest

namespace vxtest {
namespace {

// A kinematic body swinging past sleeping boxes and scenery (a trap) is stepped without the rest
// of Bullet's world; it must meet, and wake, exactly what a full step would. The same scene is
// played with and without a far body kept awake, which makes every step a full one.
struct SweepLog {
  std::vector<std::string> events;
  std::vector<Vec3> boxes;
  std::size_t awake = 0;
};

SweepLog SweepPastSleepers(bool fullSteps) {
  constexpr int kRoad = 2, kWall = 3, kFar = 4;
  Scene scene;
  PhysicsWorld& world = PhysicsWorld::Install(scene);
  world.layers().Set(kDefaultLayer, kWall, PairMode::Ignore);  // the trap passes the wall by
  world.layers().SetRow(kFar, PairMode::Ignore);
  auto make = [&](const std::string& name, Vec3 pos, Vec3 size, int layer, bool trigger) -> GameObject& {
    GameObject& o = scene.CreateObject(name);
    o.layer = layer;
    o.transform().SetPosition(pos);
    auto& c = o.AddComponent<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    o.AddComponent<Probe>();
    return o;
  };
  make("road", Vec3(0.f, -0.5f, 0.f), Vec3(40.f, 1.f, 40.f), kRoad, false);
  make("post", Vec3(3.f, 1.f, 0.f), Vec3(1.f), kDefaultLayer, false);
  make("gate", Vec3(-3.f, 1.f, 0.f), Vec3(1.f, 3.f, 1.f), kDefaultLayer, true);
  std::vector<GameObject*> boxes;
  // A wall the trap never meets by its layer, and a crate on its way that it does.
  for (int i = 0; i < 4; ++i) boxes.push_back(&make("wallBox", Vec3(i - 1.5f, 0.5f, 4.f), Vec3(1.f), kWall, false));
  boxes.push_back(&make("crate", Vec3(-6.f, 0.5f, -3.f), Vec3(1.f), kDefaultLayer, false));
  for (GameObject* b : boxes) b->AddComponent<Rigidbody>();
  GameObject& trap = make("trap", Vec3(-6.f, 1.f, 0.f), Vec3(1.f, 1.f, 3.f), kDefaultLayer, false);
  trap.AddComponent<Rigidbody>().isKinematic = true;
  if (fullSteps) {
    GameObject& far = make("far", Vec3(500.f, 0.f, 0.f), Vec3(1.f), kFar, false);
    auto& rb = far.AddComponent<Rigidbody>();
    rb.useGravity = false;
    rb.startAsleep = false;
    world.Sync();
    rb.SetVelocity(Vec3(0.f, 0.f, 1.f));  // never slows, so never sleeps
  }
  for (int i = 0; i < 30; ++i) world.Step(0.02f);
  // Four passes over the post and through the gate, then a push into the crate.
  for (int pass = 0; pass < 4; ++pass)
    for (int i = 0; i < 60; ++i) {
      trap.transform().Translate(Vec3(pass % 2 ? -0.2f : 0.2f, 0.f, 0.f));
      world.Step(0.02f);
    }
  for (int i = 0; i < 30; ++i) {
    trap.transform().Translate(Vec3(0.f, 0.f, -0.1f));
    world.Step(0.02f);
  }
  SweepLog log;
  scene.ForEachObject([&](GameObject& o) {
    if (Probe* p = o.GetComponent<Probe>(); p && o.name != "far") {
      for (const std::string& t : p->triggers) log.events.push_back(o.name + " trigger " + t);
      for (const std::string& c : p->collisions) log.events.push_back(o.name + " hit " + c);
    }
  });
  for (GameObject* b : boxes) log.boxes.push_back(b->transform().position());
  for (GameObject* b : boxes) log.awake += !b->GetComponent<Rigidbody>()->IsSleeping();
  return log;
}

TEST(KinematicSweep, MeetsAndWakesWhatAFullStepWould) {
  const SweepLog alone = SweepPastSleepers(false);
  const SweepLog full = SweepPastSleepers(true);
  EXPECT_EQ(alone.events, full.events);
  EXPECT_EQ(alone.boxes, full.boxes);
  EXPECT_EQ(alone.awake, full.awake);
  auto count = [&](const std::string& e) { return std::count(alone.events.begin(), alone.events.end(), e); };
  EXPECT_EQ(count("post hit trap"), 4) << "each pass over the post begins again";
  EXPECT_EQ(count("trap hit post"), 4);
  EXPECT_EQ(count("gate trigger trap"), 4);
  EXPECT_EQ(count("crate hit trap"), 1);
  EXPECT_LT(alone.boxes[4].z, -3.2f) << "the trap pushed the crate it woke";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(alone.boxes[static_cast<std::size_t>(i)].z, 4.f) << "the wall slept on";
}

}  // namespace
}  // namespace vxtest
