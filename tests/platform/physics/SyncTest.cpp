// The world applies only what it is told of: every write to a collider's or body's fields, an
// object's layer, and every move of a transform or one of its ancestors must reach the next
// step, even in a world where nothing else moves.
#include <functional>

#include "PhysicsFixture.h"

namespace vxtest {
namespace {

constexpr int kApart = 5;  // a layer that meets nothing

struct Edit {
  const char* name;
  std::function<GameObject&(PhysicsTest&)> pad;  // a static trigger not yet touching the ball
  std::function<void(GameObject&)> edit;         // brings it to the ball
};

std::ostream& operator<<(std::ostream& os, const Edit& e) { return os << e.name; }

struct SyncEdits : PhysicsTest, ::testing::WithParamInterface<Edit> {};

GameObject& Capsule(PhysicsTest& t, int direction, float height) {
  GameObject& o = t.scene.CreateObject("pad");
  auto& c = o.AddComponent<CapsuleCollider>();
  c.radius = 0.5f;
  c.height = height;
  c.direction = direction;
  c.isTrigger = true;
  o.AddComponent<Probe>();
  return o;
}

GameObject& OnStand(PhysicsTest& t) {
  GameObject& stand = t.scene.CreateObject("stand");
  GameObject& pad = t.Ball("pad", Kind::Static, Vec3(0.f), 0.5f, true);
  pad.transform().SetParent(&stand.transform());
  return pad;
}

// The ball waits at x = 3; the world steps long enough for the pad to fall asleep first.
TEST_P(SyncEdits, TheNextStepSeesTheEdit) {
  GameObject& ball = Ball("ball", Kind::Kinematic, Vec3(3.f, 0.f, 0.f), 0.5f);
  GameObject& pad = GetParam().pad(*this);
  Steps(20);
  ASSERT_EQ(P(pad).events(), 0u);
  GetParam().edit(pad);
  Steps(2);
  EXPECT_EQ(P(pad).triggers, std::vector<std::string>{"ball"});
  EXPECT_EQ(P(ball).triggers, std::vector<std::string>{"pad"});
}

INSTANTIATE_TEST_SUITE_P(
    Physics, SyncEdits,
    ::testing::Values(
        Edit{"radius", [](PhysicsTest& t) -> GameObject& { return t.Ball("pad", Kind::Static, Vec3(0.f), 0.5f, true); },
             [](GameObject& p) { p.GetComponent<SphereCollider>()->radius = 2.8f; }},
        Edit{"center", [](PhysicsTest& t) -> GameObject& { return t.Ball("pad", Kind::Static, Vec3(0.f), 0.5f, true); },
             [](GameObject& p) { p.GetComponent<SphereCollider>()->center = Vec3(2.5f, 0.f, 0.f); }},
        Edit{"size", [](PhysicsTest& t) -> GameObject& { return t.Box("pad", Kind::Static, Vec3(0.f), Vec3(1.f), true); },
             [](GameObject& p) { p.GetComponent<BoxCollider>()->size = Vec3(6.f, 1.f, 1.f); }},
        Edit{"height", [](PhysicsTest& t) -> GameObject& { return Capsule(t, 0, 1.f); },
             [](GameObject& p) { p.GetComponent<CapsuleCollider>()->height = 6.f; }},
        Edit{"direction", [](PhysicsTest& t) -> GameObject& { return Capsule(t, 1, 6.f); },
             [](GameObject& p) { p.GetComponent<CapsuleCollider>()->direction = 0; }},
        Edit{"layer",
             [](PhysicsTest& t) -> GameObject& {
               t.world.layers().SetRow(kApart, PairMode::Ignore);
               return t.Ball("pad", Kind::Static, Vec3(0.f), 2.8f, true, kApart);
             },
             [](GameObject& p) { p.layer = kDefaultLayer; }},
        Edit{"trigger", [](PhysicsTest& t) -> GameObject& { return t.Ball("pad", Kind::Static, Vec3(0.f), 0.5f, false); },
             [](GameObject& p) {
               auto& c = *p.GetComponent<SphereCollider>();
               c.radius = 2.8f;  // the two writes reach one step together
               c.isTrigger = true;
             }},
        Edit{"parent moved", OnStand, [](GameObject& p) { p.transform().parent()->SetPosition(Vec3(2.5f, 0.f, 0.f)); }},
        Edit{"parent scaled", OnStand, [](GameObject& p) { p.transform().parent()->SetLocalScale(Vec3(6.f)); }}),
    [](const ::testing::TestParamInfo<Edit>& i) {
      std::string n = i.param.name;
      for (char& c : n)
        if (c == ' ') c = '_';
      return n;
    });

// A body's fields: a kinematic ball switched to dynamic by its field alone falls onto the pad.
TEST_F(PhysicsTest, ABodysFieldsReachTheNextStep) {
  GameObject& pad = Box("pad", Kind::Static, Vec3(0.f), Vec3(4.f, 0.2f, 4.f), true);
  GameObject& ball = Ball("ball", Kind::Kinematic, Vec3(0.f, 3.f, 0.f), 0.5f);
  auto& rb = *ball.GetComponent<Rigidbody>();
  rb.useGravity = true;
  Steps(20);
  ASSERT_EQ(ball.transform().position().y, 3.f);
  rb.isKinematic = false;
  Steps(60);
  EXPECT_EQ(P(pad).triggers, std::vector<std::string>{"ball"});
}

// The game may raise a transform's flag itself; a move after it is still seen.
TEST_F(PhysicsTest, AMoveAfterTheGameRaisedTheFlagIsSeen) {
  GameObject& ball = Ball("ball", Kind::Kinematic, Vec3(3.f, 0.f, 0.f), 0.5f);
  GameObject& pad = Ball("pad", Kind::Static, Vec3(0.f), 0.5f, true);
  Steps(5);
  pad.transform().hasChanged = true;
  pad.transform().SetPosition(Vec3(2.5f, 0.f, 0.f));
  Steps(1);
  EXPECT_EQ(P(ball).triggers, std::vector<std::string>{"pad"});
}

}  // namespace
}  // namespace vxtest
