// Rigid bodies: motion, kinematic velocities, gravity, explosions, sleep, determinism.
#include <cmath>

#include "PhysicsFixture.h"

namespace vxtest {
namespace {

TEST_F(PhysicsTest, KinematicVelocityComesFromMotionButNotFromTeleports) {
  GameObject& shot = Ball("shot", Kind::Kinematic, Vec3(0.f), 0.2f);
  auto& rb = *shot.GetComponent<Rigidbody>();
  Steps(1);
  for (int i = 0; i < 5; ++i) {
    shot.transform().Translate(Vec3(0.f, 0.f, 0.5f));  // 25 units/s
    world.Step(0.02f);
  }
  EXPECT_NEAR(rb.velocity().z, 25.f, 0.01f);
  // Back to the muzzle, as a pooled shot is reused: no velocity from the jump.
  shot.transform().SetPosition(Vec3(0.f, 0.f, -24.8f));
  world.Step(0.02f);
  EXPECT_LT(glm::length(rb.velocity()), 1e-3f);
  // An explicit teleport, even a short one.
  rb.Teleport(Vec3(0.f, 0.f, -24.f), Identity());
  world.Step(0.02f);
  EXPECT_LT(glm::length(rb.velocity()), 1e-3f);
  // A freshly enabled shot placed far away starts still as well.
  shot.SetActive(false);
  shot.transform().SetPosition(Vec3(40.f, 0.f, 0.f));
  shot.SetActive(true);
  world.Step(0.02f);
  EXPECT_LT(glm::length(rb.velocity()), 1e-3f);
}

TEST_F(PhysicsTest, TeleportedKinematicDoesNotFlingWhatItLandsOn) {
  GameObject& box = Box("box", Kind::Dynamic, Vec3(0.f, 0.f, 0.f));
  GameObject& pusher = Ball("pusher", Kind::Kinematic, Vec3(0.f, 0.f, -30.f), 0.4f);
  Steps(1);
  pusher.transform().SetPosition(Vec3(0.f, 0.f, -0.85f));  // lands just overlapping the box
  Steps(1);
  EXPECT_LT(glm::length(box.GetComponent<Rigidbody>()->velocity()), 5.f);
}

TEST_F(PhysicsTest, GravityPullsOnlyBodiesThatUseIt) {
  GameObject& falling = Ball("falling", Kind::Dynamic, Vec3(0.f, 10.f, 0.f));
  falling.GetComponent<Rigidbody>()->useGravity = true;
  GameObject& floating = Ball("floating", Kind::Dynamic, Vec3(5.f, 10.f, 0.f));
  Steps(50);  // one second
  EXPECT_NEAR(falling.transform().position().y, 10.f - 0.5f * 9.81f, 0.25f);
  EXPECT_NEAR(falling.GetComponent<Rigidbody>()->velocity().y, -9.81f, 0.05f);
  EXPECT_FLOAT_EQ(floating.transform().position().y, 10.f);
  EXPECT_FALSE(falling.transform().hasChanged);  // the write-back is not mistaken for a move

  world.SetGravity(Vec3(0.f));
  const float v = falling.GetComponent<Rigidbody>()->velocity().y;
  Steps(10);
  EXPECT_NEAR(falling.GetComponent<Rigidbody>()->velocity().y, v, 1e-4f);
  // Switching gravity off on the body, and a body moved to a new place keeps falling from there.
  world.SetGravity(Vec3(0.f, -9.81f, 0.f));
  falling.GetComponent<Rigidbody>()->useGravity = false;
  falling.GetComponent<Rigidbody>()->SetVelocity(Vec3(0.f));
  falling.transform().SetPosition(Vec3(0.f, 20.f, 0.f));
  Steps(10);
  EXPECT_FLOAT_EQ(falling.transform().position().y, 20.f);
}

TEST_F(PhysicsTest, VelocitiesMoveAndTurnDynamicBodies) {
  GameObject& ball = Ball("ball", Kind::Dynamic, Vec3(0.f));
  auto& rb = *ball.GetComponent<Rigidbody>();
  rb.angularDrag = 0.f;
  rb.SetVelocity(Vec3(1.f, 0.f, 2.f));
  rb.SetAngularVelocity(Vec3(0.f, 90.f, 0.f));
  Steps(50);
  EXPECT_NEAR(ball.transform().position().x, 1.f, 1e-3f);
  EXPECT_NEAR(ball.transform().position().z, 2.f, 1e-3f);
  EXPECT_NEAR(rb.angularVelocity().y, 90.f, 1e-3f);
  EXPECT_NEAR(ball.transform().eulerAngles().y, 90.f, 0.5f);
  // Drag is a rate per second: after one more second about 1 - e^-1 of the speed is gone.
  rb.drag = 1.f;
  Steps(50);
  EXPECT_NEAR(rb.velocity().z, 2.f * std::exp(-1.f), 0.02f);
}

TEST_F(PhysicsTest, ForceModesScaleWithMassAsDocumented) {
  struct Case {
    ForceMode mode;
    float expectedSpeed;  // after one step of 0.02 s, mass 2, input 10
  };
  const Case cases[] = {{ForceMode::Force, 10.f / 2.f * 0.02f},
                        {ForceMode::Acceleration, 10.f * 0.02f},
                        {ForceMode::Impulse, 10.f / 2.f},
                        {ForceMode::VelocityChange, 10.f}};
  float x = 0.f;
  for (const Case& c : cases) {
    GameObject& o = Ball("b", Kind::Dynamic, Vec3(x += 3.f, 0.f, 0.f));
    auto& rb = *o.GetComponent<Rigidbody>();
    rb.mass = 2.f;
    world.Sync();
    rb.AddForce(Vec3(10.f, 0.f, 0.f), c.mode);
    world.Step(0.02f);
    EXPECT_NEAR(rb.velocity().x, c.expectedSpeed, 1e-3f) << static_cast<int>(c.mode);
  }
}

TEST_F(PhysicsTest, ExplosionPushesAwayAndFadesWithDistance) {
  GameObject& near = Ball("near", Kind::Dynamic, Vec3(1.f, 0.f, 0.f));
  GameObject& far = Ball("far", Kind::Dynamic, Vec3(-3.f, 0.f, 0.f));
  GameObject& out = Ball("out", Kind::Dynamic, Vec3(0.f, 0.f, 6.f));
  GameObject& runner = Ball("runner", Kind::Kinematic, Vec3(0.f, 0.f, -1.f));
  world.Sync();
  for (GameObject* o : {&near, &far, &out, &runner})
    o->GetComponent<Rigidbody>()->AddExplosionForce(10.f, Vec3(0.f), 5.f, 0.f, ForceMode::Impulse);
  world.Step(0.02f);
  const Vec3 vn = near.GetComponent<Rigidbody>()->velocity();
  const Vec3 vf = far.GetComponent<Rigidbody>()->velocity();
  EXPECT_NEAR(vn.x, 10.f * (1.f - 1.f / 5.f), 1e-3f);
  EXPECT_NEAR(vf.x, -10.f * (1.f - 3.f / 5.f), 1e-3f);
  EXPECT_EQ(out.GetComponent<Rigidbody>()->velocity(), Vec3(0.f));
  EXPECT_EQ(runner.GetComponent<Rigidbody>()->velocity(), Vec3(0.f));

  // Radius 0: full force at any distance; upwards tilts the push up.
  GameObject& any = Ball("any", Kind::Dynamic, Vec3(0.f, 0.f, 50.f));
  world.Sync();
  any.GetComponent<Rigidbody>()->AddExplosionForce(10.f, Vec3(0.f, 0.f, 40.f), 0.f, 10.f, ForceMode::VelocityChange);
  world.Step(0.02f);
  const Vec3 va = any.GetComponent<Rigidbody>()->velocity();
  EXPECT_NEAR(glm::length(va), 10.f, 1e-3f);
  EXPECT_NEAR(va.y, va.z, 1e-3f);
}

// A wall of boxes built in place sleeps, costs no simulation, and wakes when something
// awake pushes into it.
struct WallTest : PhysicsTest {
  std::vector<GameObject*> boxes;
  void BuildWall(int cols, int rows) {
    Box("road", Kind::Static, Vec3(0.f, -0.5f, 0.f), Vec3(20.f, 1.f, 40.f));
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x) {
        GameObject& b = scene.CreateObject("box");
        b.transform().SetPosition(Vec3(x - cols / 2.f + 0.5f, y + 0.5f, 5.f));
        b.AddComponent<BoxCollider>();
        b.AddComponent<Rigidbody>();
        boxes.push_back(&b);
      }
  }
};

TEST_F(WallTest, RestingBoxesStartAsleepAndWakeWhenHit) {
  BuildWall(9, 3);
  Steps(100);
  EXPECT_EQ(world.awakeCount(), 0u);
  for (GameObject* b : boxes) EXPECT_FALSE(b->transform().hasChanged);
  EXPECT_TRUE(boxes[0]->GetComponent<Rigidbody>()->IsSleeping());
  GameObject& ram = Ball("ram", Kind::Kinematic, Vec3(0.f, 0.5f, 3.f), 0.5f);
  for (int i = 0; i < 20; ++i) {
    ram.transform().Translate(Vec3(0.f, 0.f, 0.1f));
    world.Step(0.02f);
  }
  EXPECT_GT(world.awakeCount(), 3u);
  float moved = 0.f;
  for (GameObject* b : boxes) moved = std::max(moved, b->transform().position().z - 5.f);
  EXPECT_GT(moved, 0.3f);
}

TEST_F(WallTest, RemovingASupportWakesWhatRestsOnIt) {
  BuildWall(1, 2);
  Steps(10);
  ASSERT_EQ(world.awakeCount(), 0u);
  // The sleeping pair has no contact yet; let it settle awake once so it rests on real contacts.
  boxes[1]->GetComponent<Rigidbody>()->WakeUp();
  Steps(200);
  ASSERT_EQ(world.awakeCount(), 0u);
  scene.Destroy(boxes[0]);
  Steps(25);
  EXPECT_LT(boxes[1]->transform().position().y, 1.f);
}

TEST_F(PhysicsTest, BodiesDroppedIntoPlaceStayAwake) {
  GameObject& crate = scene.CreateObject("crate");
  crate.transform().SetPosition(Vec3(0.f, 5.f, 0.f));
  crate.AddComponent<BoxCollider>();
  auto& rb = crate.AddComponent<Rigidbody>();
  rb.startAsleep = false;
  Steps(10);
  EXPECT_LT(crate.transform().position().y, 5.f);
}

TEST_F(PhysicsTest, SwitchingKinematicOffLetsABodyFall) {
  GameObject& prisoner = Ball("prisoner", Kind::Kinematic, Vec3(0.f, 3.f, 0.f));
  auto& rb = *prisoner.GetComponent<Rigidbody>();
  rb.useGravity = true;
  Steps(10);
  EXPECT_FLOAT_EQ(prisoner.transform().position().y, 3.f);
  rb.SetKinematic(false);
  Steps(10);
  EXPECT_LT(prisoner.transform().position().y, 2.9f);
  rb.SetKinematic(true);
  const float y = prisoner.transform().position().y;
  Steps(10);
  EXPECT_FLOAT_EQ(prisoner.transform().position().y, y);
}

TEST_F(PhysicsTest, ShapesFollowScaleAndEdits) {
  GameObject& pad = Box("pad", Kind::Static, Vec3(0.f), Vec3(1.f));
  pad.transform().SetLocalScale(Vec3(1.f, 4.f, 1.f));
  const Ray down{Vec3(0.f, 10.f, 0.f), Vec3(0.f, -1.f, 0.f)};
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast(down, 20.f, hit));
  EXPECT_NEAR(hit.distance, 8.f, 1e-3f);
  pad.GetComponent<BoxCollider>()->size = Vec3(1.f, 2.f, 1.f);
  ASSERT_TRUE(world.Raycast(down, 20.f, hit));
  EXPECT_NEAR(hit.distance, 6.f, 1e-3f);
  pad.GetComponent<BoxCollider>()->center = Vec3(0.f, 0.5f, 0.f);  // scaled by 4 too
  ASSERT_TRUE(world.Raycast(down, 20.f, hit));
  EXPECT_NEAR(hit.distance, 4.f, 1e-3f);
}

// Builds a small level by hand (road, a wall, a crowd of kinematic runners and a stream of
// shots) and plays it; the seed decides the runners' formation.
std::uint64_t PlayLevel(std::uint64_t seed, int steps) {
  Scene scene(nullptr, seed);
  PhysicsWorld& world = PhysicsWorld::Install(scene);
  constexpr int kRunner = 8, kShot = 9;
  world.layers().Set(kRunner, kRunner, PairMode::Ignore);
  world.layers().Set(kShot, kShot, PairMode::Ignore);
  world.layers().Set(kShot, kRunner, PairMode::Ignore);
  world.layers().Set(kShot, kDefaultLayer, PairMode::ReportOnly);
  GameObject& road = scene.CreateObject("road");
  road.transform().SetPosition(Vec3(0.f, -0.5f, 20.f));
  road.AddComponent<BoxCollider>().size = Vec3(10.f, 1.f, 60.f);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 9; ++x) {
      GameObject& b = scene.CreateObject("box");
      b.transform().SetPosition(Vec3(x - 4.f, y + 0.5f, 12.f));
      b.AddComponent<BoxCollider>();
      b.AddComponent<Rigidbody>().mass = 0.5f;
    }
  std::vector<GameObject*> runners;
  for (int i = 0; i < 20; ++i) {
    GameObject& r = scene.CreateObject("runner");
    r.layer = kRunner;
    r.transform().SetPosition(Vec3(scene.random().Range(-1.f, 1.f), 0.9f, scene.random().Range(-1.f, 1.f)));
    auto& cap = r.AddComponent<CapsuleCollider>();
    cap.radius = 0.3f;
    cap.height = 1.8f;
    r.AddComponent<Rigidbody>().isKinematic = true;
    runners.push_back(&r);
  }
  std::vector<GameObject*> shots;
  for (int s = 0; s < steps; ++s) {
    for (GameObject* r : runners) r->transform().Translate(Vec3(0.f, 0.f, 0.12f));
    if (s % 5 == 0) {
      GameObject& shot = scene.CreateObject("shot");
      shot.layer = kShot;
      shot.transform().SetPosition(runners[static_cast<std::size_t>(s / 5) % runners.size()]->transform().position());
      shot.AddComponent<SphereCollider>().radius = 0.15f;
      shot.AddComponent<Rigidbody>().isKinematic = true;
      shots.push_back(&shot);
    }
    for (GameObject* shot : shots) shot->transform().Translate(Vec3(0.f, 0.f, 0.6f));
    world.Step(0.02f);
  }
  return world.StateHash();
}

TEST(PhysicsDeterminism, SameInputsGiveTheSameWorld) {
  const std::uint64_t a = PlayLevel(7, 150);
  const std::uint64_t b = PlayLevel(7, 150);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, PlayLevel(8, 150));  // the hash does see the state
}

}  // namespace
}  // namespace vxtest

namespace vxtest {
namespace {

// Pairs between sleepers are not read from Bullet, yet still count as touching: a stack that
// sleeps and wakes again raises no second enter for boxes that never parted.
TEST_F(WallTest, SleepingStackKeepsItsPairsAndWakesWithoutNewEnters) {
  BuildWall(1, 3);
  for (GameObject* b : boxes) b->AddComponent<Probe>();
  Steps(5);
  for (GameObject* b : boxes) b->GetComponent<Rigidbody>()->WakeUp();
  Steps(400);
  ASSERT_EQ(world.awakeCount(), 0u);
  const std::size_t pairs = world.touchingPairCount();
  ASSERT_GE(pairs, 3u);  // road-bottom, bottom-middle, middle-top
  std::vector<std::size_t> heard;
  for (GameObject* b : boxes) heard.push_back(P(*b).collisions.size());
  Steps(50);
  EXPECT_EQ(world.touchingPairCount(), pairs);
  boxes[2]->GetComponent<Rigidbody>()->WakeUp();
  Steps(400);
  EXPECT_EQ(world.awakeCount(), 0u);
  EXPECT_EQ(world.touchingPairCount(), pairs);
  for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(P(*boxes[i]).collisions.size(), heard[i]) << i;
}

// A wall awake all at once touches in more places than the contact pools hold: the rest
// comes from the heap, and every box still stands where it was built.
TEST_F(WallTest, MoreContactsThanThePoolsHoldStillHold) {
  BuildWall(18, 10);
  Steps(2);
  for (GameObject* b : boxes) b->GetComponent<Rigidbody>()->WakeUp();
  Steps(30);
  EXPECT_GE(world.touchingPairCount(), 2 * boxes.size());  // below and beside, for nearly every box
  float drift = 0.f;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Vec3 built(float(i % 18) - 8.5f, float(i / 18) + 0.5f, 5.f);
    drift = std::max(drift, glm::length(boxes[i]->transform().position() - built));
  }
  EXPECT_LT(drift, 0.25f);  // settling; a box without its contacts falls 1.7 m
}

// Shots on a layer that never pushes report their hits on a sleeping wall without waking it.
TEST_F(WallTest, ShotsReportHitsOnASleepingWallWithoutWakingIt) {
  constexpr int kShot = 5;
  world.layers().SetRow(kShot, PairMode::Ignore);
  world.layers().Set(kShot, kDefaultLayer, PairMode::ReportOnly);
  BuildWall(9, 3);
  for (GameObject* b : boxes) b->AddComponent<Probe>();
  Steps(5);
  GameObject& shot = Ball("shot", Kind::Kinematic, Vec3(0.f, 1.5f, 2.f), 0.15f, false, kShot);
  for (int i = 0; i < 10; ++i) {
    shot.transform().Translate(Vec3(0.f, 0.f, 0.6f));
    world.Step(0.02f);
  }
  std::size_t hit = 0;
  for (GameObject* b : boxes)
    for (const std::string& n : P(*b).collisions) hit += n == "shot";
  EXPECT_EQ(hit, 1u);
  EXPECT_EQ(P(shot).collisions, std::vector<std::string>{"box"});
  EXPECT_EQ(world.awakeCount(), 0u);
}

TEST_F(PhysicsTest, ColliderReparentedUnderABodyMovesWithIt) {
  GameObject& cart = Ball("cart", Kind::Kinematic, Vec3(0.f));
  GameObject& plank = Box("plank", Kind::Static, Vec3(3.f, 0.f, 0.f));
  Steps(1);
  EXPECT_EQ(plank.GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
  plank.transform().SetParent(&cart.transform());
  Steps(1);
  EXPECT_EQ(plank.GetComponent<BoxCollider>()->attachedRigidbody(), cart.GetComponent<Rigidbody>());
  cart.transform().SetPosition(Vec3(0.f, 0.f, 10.f));
  EXPECT_EQ(world.Raycast(Ray{Vec3(3.f, 5.f, 10.f), Vec3(0.f, -1.f, 0.f)}, 10.f), &plank);
  EXPECT_EQ(world.Raycast(Ray{Vec3(3.f, 5.f, 0.f), Vec3(0.f, -1.f, 0.f)}, 10.f), nullptr);
  // Out again: static where it was left.
  plank.transform().SetParent(nullptr);
  cart.transform().SetPosition(Vec3(0.f, 0.f, 20.f));
  EXPECT_EQ(world.Raycast(Ray{Vec3(3.f, 5.f, 10.f), Vec3(0.f, -1.f, 0.f)}, 10.f), &plank);
  EXPECT_EQ(plank.GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
}

// A step consumes exactly the moves it saw: every collider sharing a moved transform follows
// it, a child moved alone moves its part of a body, and afterwards no flag is left on (a left-over
// flag would wake a static against sleeping neighbours on every later step).
TEST_F(PhysicsTest, EveryMovedColliderFollowsAndItsFlagIsConsumed) {
  GameObject& sign = scene.CreateObject("sign");  // two static colliders on one transform
  sign.AddComponent<BoxCollider>().center = Vec3(-2.f, 0.f, 0.f);
  sign.AddComponent<BoxCollider>().center = Vec3(2.f, 0.f, 0.f);
  GameObject& cart = Ball("cart", Kind::Kinematic, Vec3(10.f, 0.f, 0.f));
  GameObject& arm = scene.CreateObject("arm", &cart.transform());  // part of the cart's shape
  arm.AddComponent<BoxCollider>();
  Steps(1);
  auto hitAt = [&](float x, float z) { return world.Raycast(Ray{Vec3(x, 5.f, z), Vec3(0.f, -1.f, 0.f)}, 10.f); };
  ASSERT_EQ(hitAt(-2.f, 0.f), &sign);
  sign.transform().SetPosition(Vec3(0.f, 0.f, 8.f));
  arm.transform().SetLocalPosition(Vec3(0.f, 0.f, 4.f));
  Steps(1);
  for (Transform* t : {&sign.transform(), &cart.transform(), &arm.transform()}) EXPECT_FALSE(t->hasChanged);
  EXPECT_EQ(hitAt(-2.f, 8.f), &sign);
  EXPECT_EQ(hitAt(2.f, 8.f), &sign);
  EXPECT_EQ(hitAt(2.f, 0.f), nullptr);
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast(Ray{Vec3(10.f, 5.f, 4.f), Vec3(0.f, -1.f, 0.f)}, 10.f, hit));
  EXPECT_EQ(hit.gameObject, &arm);
}

// A collider that moves every step keeps its last body search; each way the answer can change
// (a grandparent moved under a body, a body added to or switched off on an ancestor) must show.
TEST_F(PhysicsTest, MovingColliderNoticesEveryChangeOfItsBody) {
  GameObject& cart = Ball("cart", Kind::Kinematic, Vec3(0.f));
  GameObject& frame = scene.CreateObject("frame");
  GameObject& plank = Box("plank", Kind::Static, Vec3(3.f, 0.f, 0.f));
  plank.transform().SetParent(&frame.transform());
  auto& col = *plank.GetComponent<BoxCollider>();
  float x = 3.f;
  auto step = [&] {
    x += 0.01f;
    plank.transform().SetLocalPosition(Vec3(x, 0.f, 0.f));
    Steps(1);
  };
  step();
  step();
  EXPECT_EQ(col.attachedRigidbody(), nullptr);
  frame.transform().SetParent(&cart.transform());  // the chain changes above the collider's parent
  step();
  EXPECT_EQ(col.attachedRigidbody(), cart.GetComponent<Rigidbody>());
  frame.transform().SetParent(nullptr);
  step();
  EXPECT_EQ(col.attachedRigidbody(), nullptr);
  auto& own = frame.AddComponent<Rigidbody>();  // a body appears on the parent
  own.isKinematic = true;
  step();
  EXPECT_EQ(col.attachedRigidbody(), &own);
  own.SetEnabled(false);
  step();
  EXPECT_EQ(col.attachedRigidbody(), nullptr);
  own.SetEnabled(true);
  step();
  EXPECT_EQ(col.attachedRigidbody(), &own);
  // Still placed where its transform says.
  EXPECT_EQ(world.Raycast(Ray{Vec3(x, 5.f, 0.f), Vec3(0.f, -1.f, 0.f)}, 10.f), &plank);
}

TEST_F(PhysicsTest, RemovingABodyLeavesItsCollidersStatic) {
  GameObject& crate = Box("crate", Kind::Dynamic, Vec3(0.f, 3.f, 0.f));
  auto& rb = *crate.GetComponent<Rigidbody>();
  rb.useGravity = true;
  Steps(5);
  const float y = crate.transform().position().y;
  EXPECT_LT(y, 3.f);
  rb.SetEnabled(false);
  Steps(5);
  EXPECT_FLOAT_EQ(crate.transform().position().y, y);
  EXPECT_TRUE(crate.GetComponent<BoxCollider>()->inWorld());
  EXPECT_EQ(crate.GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
  rb.SetEnabled(true);
  Steps(5);
  EXPECT_LT(crate.transform().position().y, y);
}

}  // namespace
}  // namespace vxtest
