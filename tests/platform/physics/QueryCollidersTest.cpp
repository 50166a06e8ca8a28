// Moving statics on report-only layers (shots) are found by queries instead of living in
// Bullet's broadphase; the events they raise follow the same rules as everyone else's.
#include <algorithm>
#include <cmath>

#include "PhysicsFixture.h"

namespace vxtest {
namespace {

constexpr int kShot = 8, kTarget = 9, kRunner = 10, kOtherShot = 11, kElsewhere = 12;

struct QueryTest : PhysicsTest {
  QueryTest() {
    LayerMatrix& m = world.layers();
    for (int l : {kShot, kRunner, kOtherShot, kElsewhere}) m.SetRow(l, PairMode::Ignore);
    m.Set(kShot, kTarget, PairMode::ReportOnly);
    m.Set(kShot, kRunner, PairMode::ReportOnly);
    m.Set(kShot, kOtherShot, PairMode::ReportOnly);
  }
  GameObject& Shot(const std::string& name, Vec3 pos, int layer = kShot, bool trigger = false) {
    return Ball(name, Kind::Static, pos, 0.15f, trigger, layer);
  }
  void Fly(GameObject& o, Vec3 perStep, int steps) {
    for (int i = 0; i < steps; ++i) {
      o.transform().Translate(perStep);
      world.Step(0.02f);
    }
  }
};

// At 95 units/s a shot crosses two thin boards in one step: it hits the first only.
TEST_F(QueryTest, FastShotHitsOnlyTheFirstThingOnItsPath) {
  GameObject& near = Box("near", Kind::Dynamic, Vec3(0.f, 0.f, 1.8f), Vec3(1.f, 1.f, 0.1f), false, kTarget);
  GameObject& far = Box("far", Kind::Dynamic, Vec3(0.f, 0.f, 2.4f), Vec3(1.f, 1.f, 0.1f), false, kTarget);
  GameObject& shot = Shot("shot", Vec3(0.f));
  Fly(shot, Vec3(0.f, 0.f, 0.44f), 2);
  EXPECT_EQ(world.objectCount(), 2u);  // the boards; the shot is not in Bullet's broadphase
  EXPECT_EQ(P(near).events() + P(far).events(), 0u);
  Fly(shot, Vec3(0.f, 0.f, 1.9f), 1);
  EXPECT_EQ(P(near).collisions, std::vector<std::string>{"shot"});
  EXPECT_EQ(P(shot).collisions, std::vector<std::string>{"near"});
  EXPECT_EQ(P(far).events(), 0u);
  ASSERT_EQ(P(near).hits.size(), 1u);
  EXPECT_NEAR(P(near).hits[0].point.z, 1.75f, 0.1f);  // where it met the board's face
  // Report-only: the boards are not pushed.
  EXPECT_LT(glm::length(near.transform().position() - Vec3(0.f, 0.f, 1.8f)), 1e-4f);
}

// Bodies moving in Bullet are tested one by one, not from a shot's survey: a crate that slides
// into a still shot and falls asleep there keeps touching it, and a trap swinging into a shot's
// way is met, however long the survey has stood.
TEST_F(QueryTest, WhatMovesInBulletIsMetWhileItMovesAndAfterItStops) {
  world.sleepAfter = 0.1f;
  GameObject& still = Shot("still", Vec3(0.f, 0.f, 0.f));
  GameObject& crate = Box("crate", Kind::Dynamic, Vec3(-3.f, 0.f, 0.f), Vec3(1.f), false, kTarget);
  GameObject& trap = Box("trap", Kind::Kinematic, Vec3(5.f, 0.f, 3.f), Vec3(1.f), false, kTarget);
  GameObject& shot = Shot("shot", Vec3(3.f, 0.f, 0.f));
  Steps(3);
  auto& rb = *crate.GetComponent<Rigidbody>();
  rb.drag = 4.f;
  rb.SetVelocity(Vec3(12.f, 0.f, 0.f));  // slides about 2.8 and stops over the still shot
  for (int i = 0; i < 150 && !rb.IsSleeping(); ++i) world.Step(0.02f);
  ASSERT_TRUE(rb.IsSleeping());
  ASSERT_EQ(P(still).collisions, std::vector<std::string>{"crate"});
  Steps(10);
  EXPECT_EQ(world.touchingPairCount(), 1u) << "asleep, the crate still touches the shot";
  // The other shot creeps along z while the trap swings across its lane.
  for (int i = 0; i < 30; ++i) {
    shot.transform().Translate(Vec3(0.f, 0.f, 0.1f));
    trap.transform().Translate(Vec3(-0.07f, 0.f, 0.f));
    world.Step(0.02f);
  }
  EXPECT_EQ(P(shot).collisions, std::vector<std::string>{"trap"});
  EXPECT_EQ(P(still).collisions, std::vector<std::string>{"crate"}) << "no second enter";
}

// A shot looks once along where it is heading and trusts that while Bullet's world sleeps;
// whatever is removed, placed or moved in the meantime still counts, and so does a turn off its
// line. Each case flies in its own lane.
TEST_F(QueryTest, WhatChangesAheadOfAShotStillCounts) {
  const Vec3 board(1.f, 1.f, 0.1f);
  const Vec3 ahead(0.f, 0.f, 0.1f);
  auto asleep = [](GameObject& o) -> GameObject& {
    o.GetComponent<Rigidbody>()->startAsleep = true;
    return o;
  };
  GameObject& gone = asleep(Box("gone", Kind::Dynamic, Vec3(0.f, 0.f, 1.f), board, false, kTarget));
  GameObject& moved = asleep(Box("moved", Kind::Dynamic, Vec3(40.f, 0.f, 2.f), board, false, kTarget));
  Steps(1);

  GameObject& a = Shot("a", Vec3(0.f));
  Fly(a, ahead, 4);  // has looked far enough to see "gone"
  ASSERT_EQ(world.awakeCount(), 0u);
  scene.Destroy(&gone);
  Fly(a, ahead, 12);
  EXPECT_TRUE(P(a).collisions.empty());

  GameObject& b = Shot("b", Vec3(10.f, 0.f, 0.f));
  Fly(b, ahead, 4);
  asleep(Box("placed", Kind::Dynamic, Vec3(10.f, 0.f, 0.9f), board, false, kTarget));
  Fly(b, ahead, 10);
  EXPECT_EQ(P(b).collisions, std::vector<std::string>{"placed"});

  asleep(Box("beside", Kind::Dynamic, Vec3(21.f, 0.f, 0.6f), Vec3(0.1f, 1.f, 1.f), false, kTarget));
  GameObject& c = Shot("c", Vec3(20.f, 0.f, 0.f));
  Fly(c, ahead, 4);
  Fly(c, Vec3(0.2f, 0.f, 0.f), 6);
  EXPECT_EQ(P(c).collisions, std::vector<std::string>{"beside"});

  GameObject& d = Shot("d", Vec3(30.f, 0.f, 0.f));
  Fly(d, ahead, 4);
  ASSERT_EQ(world.awakeCount(), 0u);
  moved.transform().SetPosition(Vec3(30.f, 0.f, 0.9f));
  Fly(d, ahead, 10);
  EXPECT_EQ(P(d).collisions, std::vector<std::string>{"moved"});
}

// A survey lists what Bullet held around a shot's way; whatever leaves Bullet's world, destroyed
// or rebuilt, must leave every survey with it, or the next step reads a freed body. Each case
// flies in its own lane; a trigger that lost its rigid body stays as a static and is still met.
TEST_F(QueryTest, WhatLeavesBulletLeavesEverySurvey) {
  const Vec3 board(1.f, 1.f, 0.1f);
  const Vec3 ahead(0.f, 0.f, 0.1f);
  GameObject& gate = Box("gate", Kind::Static, Vec3(0.f, 0.f, 1.f), board, true, kTarget);
  GameObject& crate = Box("crate", Kind::Dynamic, Vec3(10.f, 0.f, 1.f), board, false, kTarget);
  GameObject& plank = Box("plank", Kind::Dynamic, Vec3(20.f, 0.f, 1.f), board, true, kTarget);
  for (GameObject* o : {&crate, &plank}) o->GetComponent<Rigidbody>()->startAsleep = true;
  Steps(1);
  std::vector<GameObject*> shots;
  for (float x : {0.f, 10.f, 20.f}) shots.push_back(&Shot("shot", Vec3(x, 0.f, 0.f)));
  auto fly = [&](int steps) {
    for (int i = 0; i < steps; ++i) {
      for (GameObject* s : shots) s->transform().Translate(ahead);
      world.Step(0.02f);
    }
  };
  fly(4);  // each survey has seen its lane's board
  ASSERT_EQ(world.awakeCount(), 0u);
  scene.Destroy(&gate);
  scene.Destroy(&crate);
  fly(1);  // nothing joined Bullet since: only their leaving ended the surveys
  plank.GetComponent<Rigidbody>()->SetEnabled(false);
  fly(1);
  plank.GetComponent<Rigidbody>()->SetEnabled(true);  // and back: its new body is met too
  fly(10);
  EXPECT_TRUE(P(*shots[0]).collisions.empty() && P(*shots[0]).triggers.empty());
  EXPECT_TRUE(P(*shots[1]).collisions.empty());
  EXPECT_EQ(P(*shots[2]).triggers, std::vector<std::string>{"plank"});
  EXPECT_TRUE(plank.GetComponent<BoxCollider>()->attachedRigidbody());
}

// Slowly through a crate: one begin while inside (moving or still), another after leaving and
// coming back.
TEST_F(QueryTest, BeginsOnceWhileInsideAndAgainAfterLeaving) {
  GameObject& crate = Box("crate", Kind::Dynamic, Vec3(0.f, 0.f, 2.f), Vec3(2.f), false, kTarget);
  GameObject& shot = Shot("shot", Vec3(0.f));
  Fly(shot, Vec3(0.f, 0.f, 0.1f), 16);  // into the crate and halfway across
  EXPECT_EQ(P(crate).collisions, std::vector<std::string>{"shot"});
  Steps(10);  // resting inside
  Fly(shot, Vec3(0.f, 0.002f, 0.f), 5);
  EXPECT_EQ(P(crate).events(), 1u);
  Fly(shot, Vec3(0.f, 0.f, 0.3f), 8);  // out the far side
  EXPECT_EQ(world.touchingPairCount(), 0u);
  Fly(shot, Vec3(0.f, 0.f, -0.3f), 8);  // and back in
  EXPECT_EQ(P(crate).collisions, (std::vector<std::string>{"shot", "shot"}));
  EXPECT_EQ(P(shot).collisions, (std::vector<std::string>{"crate", "crate"}));
}

// Riding on the face, the gap comes and goes by a few thousandths: still one touch.
TEST_F(QueryTest, JitterAtTheFaceBeginsOnce) {
  GameObject& crate = Box("crate", Kind::Dynamic, Vec3(0.f, 0.f, 2.f), Vec3(2.f), false, kTarget);
  GameObject& shot = Shot("shot", Vec3(0.f, 0.f, 0.5f));
  Fly(shot, Vec3(0.f, 0.f, 0.1f), 3);  // 0.8: the faces 0.05 apart
  EXPECT_EQ(P(crate).events(), 0u);
  for (int i = 0; i < 30; ++i) {
    shot.transform().SetPosition(Vec3(0.f, 0.f, 0.85f + (i % 3 - 1) * 0.004f));
    world.Step(0.02f);
  }
  EXPECT_EQ(P(crate).collisions, std::vector<std::string>{"shot"});
}

// A query collider that stops still sees what walks into it.
TEST_F(QueryTest, AStillShotMeetsARunnerWalkingIntoIt) {
  GameObject& shot = Shot("shot", Vec3(0.f));
  Fly(shot, Vec3(0.f, 0.f, 0.2f), 3);
  GameObject& runner = Ball("runner", Kind::Kinematic, Vec3(-3.f, 0.f, 0.6f), 0.3f, false, kRunner);
  Fly(runner, Vec3(0.15f, 0.f, 0.f), 40);
  EXPECT_EQ(P(runner).collisions, std::vector<std::string>{"shot"});
  EXPECT_EQ(P(shot).collisions, std::vector<std::string>{"runner"});
}

// Switched off, or moved to a layer that does not meet the target: the pair ends at once, and
// a fresh begin follows when it comes back.
TEST_F(QueryTest, LayerChangeAndDisableEndThePairAtOnce) {
  GameObject& crate = Box("crate", Kind::Dynamic, Vec3(0.f, 0.f, 1.f), Vec3(2.f), false, kTarget);
  GameObject& shot = Shot("shot", Vec3(0.f, 0.f, -2.f));
  Fly(shot, Vec3(0.f, 0.f, 0.3f), 8);
  ASSERT_EQ(P(crate).events(), 1u);
  shot.layer = kElsewhere;
  Fly(shot, Vec3(0.f, 0.01f, 0.f), 1);
  EXPECT_EQ(world.touchingPairCount(), 0u);
  shot.layer = kShot;
  Fly(shot, Vec3(0.f, 0.01f, 0.f), 2);
  EXPECT_EQ(P(crate).events(), 2u);
  const std::size_t inBullet = world.objectCount();
  shot.GetComponent<SphereCollider>()->SetEnabled(false);
  EXPECT_EQ(world.touchingPairCount(), 0u);
  Fly(shot, Vec3(0.f, 0.01f, 0.f), 2);
  EXPECT_EQ(P(crate).events(), 2u);
  shot.GetComponent<SphereCollider>()->SetEnabled(true);  // back from the pool: straight to queries
  Steps(1);
  EXPECT_EQ(P(crate).events(), 3u);
  EXPECT_EQ(world.objectCount(), inBullet);
}

// A jump (a teleport, or a shot coming back from its pool somewhere else) is no sweep: what lies
// between the two places is not hit.
TEST_F(QueryTest, TeleportsAndPlacementsAreNotSwept) {
  GameObject& board = Box("board", Kind::Dynamic, Vec3(0.f, 0.f, 5.f), Vec3(1.f, 1.f, 0.1f), false, kTarget);
  GameObject& shot = Shot("shot", Vec3(0.f));
  Fly(shot, Vec3(0.f, 0.f, 0.4f), 3);
  shot.transform().SetPosition(Vec3(0.f, 0.f, 10.f));
  Steps(1);
  EXPECT_EQ(P(board).events(), 0u);
  // Off at 5.6, placed again at 4.4: a new placement, not a flight back through the board.
  shot.transform().SetPosition(Vec3(0.f, 0.f, 5.6f));
  Steps(1);
  shot.SetActive(false);
  shot.transform().SetPosition(Vec3(0.f, 0.f, 4.4f));
  shot.SetActive(true);
  Steps(2);
  EXPECT_EQ(P(board).events(), 0u);
  // The same short move made in flight is swept and hits.
  Fly(shot, Vec3(0.f, 0.f, 1.2f), 1);
  EXPECT_EQ(P(board).collisions, std::vector<std::string>{"shot"});
}

// Two query colliders on layers that meet find each other; layers that do not, never.
TEST_F(QueryTest, QueryCollidersOnLayersThatMeetFindEachOther) {
  GameObject& a = Shot("a", Vec3(-3.f, 0.f, 0.f), kShot, true);
  GameObject& b = Shot("b", Vec3(3.f, 0.f, 0.f), kOtherShot);
  GameObject& c = Shot("c", Vec3(3.f, 0.f, 0.f), kShot);
  for (int i = 0; i < 30; ++i) {
    a.transform().Translate(Vec3(0.2f, 0.f, 0.f));
    b.transform().Translate(Vec3(-0.2f, 0.f, 0.f));
    c.transform().Translate(Vec3(-0.2f, 0.f, 0.f));
    world.Step(0.02f);
  }
  EXPECT_EQ(P(a).triggers, std::vector<std::string>{"b"});
  EXPECT_EQ(P(b).triggers, std::vector<std::string>{"a"});
  EXPECT_EQ(P(c).events(), 0u);
}

TEST_F(QueryTest, RaycastsStillSeeQueryColliders) {
  GameObject& shot = Shot("shot", Vec3(0.f, 0.f, 3.f));
  Fly(shot, Vec3(0.f, 0.f, 0.5f), 3);
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast(Ray{Vec3(0.f), Vec3(0.f, 0.f, 1.f)}, 20.f, hit));
  EXPECT_EQ(hit.gameObject, &shot);
  EXPECT_NEAR(hit.distance, 4.35f, 1e-3f);
  // Moved without a step: the ray sees where it is now.
  shot.transform().SetPosition(Vec3(0.f, 0.f, 8.f));
  EXPECT_EQ(world.Raycast(Ray{Vec3(0.f, 5.f, 8.f), Vec3(0.f, -1.f, 0.f)}, 20.f), &shot);
  EXPECT_EQ(world.Raycast(Ray{Vec3(0.f), Vec3(0.f, 0.f, 1.f)}, 20.f, hit, true, 1u << kTarget), false);
}

}  // namespace
}  // namespace vxtest

namespace vxtest {
namespace {

constexpr int kCrowd = 13, kCrate = 14, kPushCrate = 15, kGround = 16;

// A runner: a dynamic body without gravity that the game places every step.
struct RunnerQueryTest : PhysicsTest {
  RunnerQueryTest() {
    LayerMatrix& m = world.layers();
    m.SetAll(PairMode::Ignore);
    m.Set(kCrowd, kCrate, PairMode::ReportOnly);
    m.Set(kCrowd, kPushCrate, PairMode::Solid);
    m.Set(kCrate, kPushCrate, PairMode::Solid);
    m.Set(kCrate, kGround, PairMode::Solid);
  }
  GameObject& Runner(Vec3 pos) { return Ball("runner", Kind::Dynamic, pos, 0.3f, false, kCrowd); }
  void Walk(GameObject& o, Vec3 perStep, int steps) {
    for (int i = 0; i < steps; ++i) {
      o.transform().SetPosition(o.transform().position() + perStep);
      world.Step(0.02f);
    }
  }
};

// With nothing on the layers it could push, the runner is a query collider: it reports what it
// walks into and pushes nothing. A push box appearing puts it back into Bullet, which pushes.
TEST_F(RunnerQueryTest, RunnersOnlyReportUntilSomethingPushableAppears) {
  Box("ground", Kind::Static, Vec3(0.f, -1.f, 0.f), Vec3(20.f, 1.f, 20.f), false, kGround);
  GameObject& crate = Box("crate", Kind::Dynamic, Vec3(0.f, 0.f, 2.f), Vec3(1.f), false, kCrate);
  crate.GetComponent<Rigidbody>()->useGravity = true;
  GameObject& runner = Runner(Vec3(0.f));
  Steps(1);
  EXPECT_EQ(world.objectCount(), 2u);  // the ground and the crate
  Walk(runner, Vec3(0.f, 0.f, 0.1f), 30);
  EXPECT_EQ(std::count(P(crate).collisions.begin(), P(crate).collisions.end(), "runner"), 1);
  EXPECT_EQ(P(runner).collisions, std::vector<std::string>{"crate"});
  EXPECT_LT(std::abs(crate.transform().position().z - 2.f), 1e-3f);

  GameObject& push = Box("push", Kind::Dynamic, Vec3(3.f, 0.f, 3.f), Vec3(1.f), false, kPushCrate);
  Steps(1);
  EXPECT_EQ(world.objectCount(), 4u);  // the runner is simulated again
  EXPECT_EQ(P(runner).collisions.size(), 1u);  // and still touching the crate: no second begin
  Walk(runner, Vec3(0.1f, 0.f, 0.f), 30);
  EXPECT_EQ(P(push).collisions, std::vector<std::string>{"runner"});
  EXPECT_GT(push.transform().position().x, 3.1f);
  // Gone again, and the runner at rest after its push: back to the queries.
  push.SetActive(false);
  runner.GetComponent<Rigidbody>()->SetVelocity(Vec3(0.f));
  runner.GetComponent<Rigidbody>()->SetAngularVelocity(Vec3(0.f));
  Steps(1);
  EXPECT_EQ(world.objectCount(), 2u);
}

// Bullet lets a pushed runner come to rest (it falls asleep); at rest it goes back to the
// queries by itself, though no one wrote to it.
TEST_F(RunnerQueryTest, ARunnerThatComesToRestInBulletReturnsToTheQueries) {
  world.sleepAfter = 0.1f;
  GameObject& push = Box("push", Kind::Dynamic, Vec3(5.f, 0.f, 0.f), Vec3(1.f), false, kPushCrate);
  GameObject& runner = Runner(Vec3(0.f));
  auto& rb = *runner.GetComponent<Rigidbody>();
  rb.drag = 8.f;
  rb.SetVelocity(Vec3(0.f, 0.f, 2.f));
  Steps(1);
  ASSERT_EQ(world.objectCount(), 2u);
  push.SetActive(false);
  for (int i = 0; i < 200 && world.objectCount() > 0; ++i) world.Step(0.02f);
  EXPECT_EQ(world.objectCount(), 0u);
  EXPECT_TRUE(rb.velocity() == Vec3(0.f));
}

// A box made pushable by a layer change sends the runners made after it to Bullet in the same
// step, as a runner made before it would be.
TEST_F(RunnerQueryTest, ALayerMadePushableSendsEveryRunnerToBulletAtOnce) {
  GameObject& crate = Box("crate", Kind::Kinematic, Vec3(5.f, 0.f, 0.f), Vec3(1.f), false, kCrate);
  Runner(Vec3(0.f));
  Steps(1);
  ASSERT_EQ(world.objectCount(), 1u);
  crate.layer = kPushCrate;
  Steps(1);
  EXPECT_EQ(world.objectCount(), 2u);
}

// A velocity, a force or gravity: Bullet moves the body from that step on.
TEST_F(RunnerQueryTest, VelocityForceOrGravitySendTheBodyToBullet) {
  GameObject& a = Runner(Vec3(0.f));
  GameObject& b = Ball("b", Kind::Dynamic, Vec3(5.f, 0.f, 0.f), 0.3f, false, kCrowd);
  GameObject& c = Ball("c", Kind::Dynamic, Vec3(10.f, 0.f, 0.f), 0.3f, false, kCrowd);
  Steps(1);
  EXPECT_EQ(world.objectCount(), 0u);
  a.GetComponent<Rigidbody>()->SetVelocity(Vec3(0.f, 0.f, 5.f));
  b.GetComponent<Rigidbody>()->AddForce(Vec3(0.f, 0.f, 5.f), ForceMode::VelocityChange);
  c.GetComponent<Rigidbody>()->useGravity = true;
  Steps(10);
  EXPECT_NEAR(a.transform().position().z, 1.f, 0.05f);
  EXPECT_NEAR(b.transform().position().z, 1.f, 0.05f);
  EXPECT_LT(c.transform().position().y, -0.1f);
  EXPECT_EQ(world.objectCount(), 3u);
}

}  // namespace
}  // namespace vxtest
