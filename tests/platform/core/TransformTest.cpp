// World and local poses, Euler angles (z, then x, then y), LookAt, re-parenting and MoveTowards.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/core/CoreTestSupport.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"

namespace {

using vx::Quat;
using vx::Scene;
using vx::Vec3;
using vxtest::ExpectNear;
using vxtest::ExpectSameRotation;

// Builds small object trees in a fresh Scene, changes them through transform setters and checks
// world and local values against poses worked out by hand or recomputed from the local values.
// Position, rotation and scale run from parent to child, and two of the tests pin the bookkeeping
// behind that: cached world values and the hasChanged flag have to follow an edit made higher up.
// The remaining tests cover the angle conversions, aiming, re-parenting, child order and capped
// stepping. Expected numbers rely on a quarter turn about +y taking +x to -z, and steps inside a
// test build on the state left by earlier ones.
TEST(Transform, WorldFromParentChain) {
  Scene scene;
  auto& parent = scene.CreateObject("parent");
  parent.transform().SetPosition({1.f, 2.f, 3.f});
  parent.transform().SetEulerAngles({0.f, 90.f, 0.f});
  parent.transform().SetLocalScale(Vec3(2.f));
  auto& child = scene.CreateObject("child", &parent.transform());
  child.transform().SetLocalPosition({1.f, 0.f, 0.f});
  // A quarter turn about +y takes +x to -z and +z to +x; the parent's scale stretches the offset.
  ExpectNear(child.transform().position(), {1.f, 2.f, 1.f});
  ExpectNear(child.transform().forward(), {1.f, 0.f, 0.f});
  ExpectNear(child.transform().right(), {0.f, 0.f, -1.f});
  ExpectNear(child.transform().lossyScale(), Vec3(2.f));

  // The world offset from the parent is (0, 0, 4). Undoing the quarter turn gives (-4, 0, 0), and
  // dividing by the parent's scale of 2 gives the local (-2, 0, 0).
  child.transform().SetPosition({1.f, 2.f, 7.f});  // world in, local out
  ExpectNear(child.transform().localPosition(), {-2.f, 0.f, 0.f});
  ExpectNear(child.transform().position(), {1.f, 2.f, 7.f});
  // A world rotation of none under a parent turned by 90 needs a local turn of -90, which reads
  // back as 270.
  child.transform().SetRotation(vx::Identity());
  ExpectNear(child.transform().localEulerAngles(), {0.f, 270.f, 0.f});

  // Moving the parent moves the child and flags both as changed.
  child.transform().hasChanged = false;
  parent.transform().Translate({0.f, 10.f, 0.f});
  ExpectNear(child.transform().position(), {1.f, 12.f, 7.f});
  EXPECT_TRUE(child.transform().hasChanged);

  // Round trip through the matrices.
  const Vec3 p = child.transform().position();
  // The object's own world position is the origin of its local space, so the inverse matrix has to
  // take it to zero, here under a scaled and turned parent.
  ExpectNear(Vec3(child.transform().worldToLocal() * vx::Vec4(p, 1.f)), Vec3(0.f));
}

// World values are cached; after any edit up the chain they must match a walk of the locals.
TEST(Transform, CachedWorldPoseFollowsEveryEditUpTheChain) {
  Scene scene;
  auto& root = scene.CreateObject("root");
  auto& mid = scene.CreateObject("mid", &root.transform());
  auto& leaf = scene.CreateObject("leaf", &mid.transform());
  auto& other = scene.CreateObject("other");
  other.transform().SetPosition({0.f, 5.f, 0.f});
  other.transform().SetEulerAngles({0.f, 0.f, 90.f});
  leaf.transform().SetLocalPosition({1.f, 2.f, 3.f});
  mid.transform().SetLocalPosition({0.f, 0.f, 4.f});

  // Recomputes the world pose without the cache: it climbs from the object to its root and puts
  // each parent's move, turn and scale in front of what it has so far. The rotation is multiplied
  // up separately because uneven scale above a turned child shears the matrix, and no clean
  // rotation could be read from it.
  auto walk = [](const vx::Transform& t) {
    vx::Mat4 m(1.f);
    Quat r = vx::Identity();
    for (const vx::Transform* p = &t; p; p = p->parent()) {
      m = glm::translate(vx::Mat4(1.f), p->localPosition()) * glm::mat4_cast(p->localRotation()) *
          glm::scale(vx::Mat4(1.f), p->localScale()) * m;
      r = p->localRotation() * r;
    }
    return std::pair{Vec3(m[3]), r};
  };
  // The edits add up and their order matters: mid is turned while root already has uneven scale,
  // and the other parent moves while mid hangs under it. Each one changes something above leaf,
  // never leaf itself.
  const std::vector<std::pair<const char*, std::function<void()>>> edits = {
      {"root moves", [&] { root.transform().SetPosition({3.f, 0.f, -1.f}); }},
      {"root turns", [&] { root.transform().SetEulerAngles({0.f, 45.f, 0.f}); }},
      {"root grows", [&] { root.transform().SetLocalScale({2.f, 1.f, 3.f}); }},
      {"mid moves locally", [&] { mid.transform().SetLocalPosition({1.f, 1.f, 1.f}); }},
      {"mid is placed and turned at once",
       [&] {
         const Quat q = vx::EulerToQuat({10.f, 20.f, 30.f});
         // Takes world values although mid sits under a turned, unevenly scaled root, so both must
         // read back as given right after the call.
         mid.transform().SetPositionAndRotation({2.f, -1.f, 5.f}, q);
         ExpectNear(mid.transform().position(), {2.f, -1.f, 5.f});
         ExpectSameRotation(mid.transform().rotation(), q);
       }},
      {"mid goes under another parent", [&] { mid.transform().SetParent(&other.transform(), false); }},
      {"the new parent moves", [&] { other.transform().Translate({0.f, -2.f, 0.f}); }},
      {"mid becomes a root keeping its pose", [&] { mid.transform().SetParent(nullptr, true); }},
  };
  for (const auto& [what, edit] : edits) {
    (void)leaf.transform().position();  // fill the cache before the edit
    (void)leaf.transform().worldToLocal();
    // The reads just before matter: with a cache already out of date, an edit that forgot to mark
    // it stale would go unnoticed here.
    edit();
    SCOPED_TRACE(what);
    const auto [p, r] = walk(leaf.transform());
    ExpectNear(leaf.transform().position(), p);
    ExpectSameRotation(leaf.transform().rotation(), r);
    // The inverse matrix is checked as well as the pose, since it must be refreshed by the same
    // edits.
    ExpectNear(Vec3(leaf.transform().worldToLocal() * vx::Vec4(p, 1.f)), Vec3(0.f));
  }
}

TEST(Transform, SettingTheValueAlreadyHeldIsNoChange) {
  // Physics pushes only flagged transforms into its world, so a set that moves nothing must not
  // flag the subtree, and one that moves it must.
  Scene scene;
  auto& root = scene.CreateObject("root");
  auto& leaf = scene.CreateObject("leaf", &root.transform());
  root.transform().SetPositionAndRotation({1.f, 2.f, 3.f}, vx::EulerToQuat({0.f, 30.f, 0.f}));
  leaf.transform().SetLocalPosition({0.f, 0.f, 2.f});
  const Vec3 at = leaf.transform().position();
  const std::vector<std::pair<const char*, std::function<void()>>> same = {
      {"position", [&] { root.transform().SetLocalPosition(root.transform().localPosition()); }},
      {"rotation", [&] { root.transform().SetLocalRotation(root.transform().localRotation()); }},
      {"scale", [&] { root.transform().SetLocalScale(root.transform().localScale()); }},
      {"world pose", [&] {
         // Goes through the world setter with values just read. The root has no parent, so its
         // world pose is also its local one.
         root.transform().SetPositionAndRotation(root.transform().position(), root.transform().rotation());
       }},
  };
  for (const auto& [what, set] : same) {
    SCOPED_TRACE(what);
    // Cleared by hand before each set, because building the tree moved both objects; a flag seen
    // afterwards can then come from this set alone.
    root.transform().hasChanged = leaf.transform().hasChanged = false;
    set();
    EXPECT_FALSE(root.transform().hasChanged);
    EXPECT_FALSE(leaf.transform().hasChanged);
    ExpectNear(leaf.transform().position(), at);
  }
  // Moves z from 3 to 4. A parent's own turn does not bend its own move, so the leaf shifts by
  // exactly (0, 0, 1) in the world despite the 30 degree yaw.
  root.transform().SetLocalPosition({1.f, 2.f, 4.f});
  EXPECT_TRUE(leaf.transform().hasChanged);
  ExpectNear(leaf.transform().position(), at + Vec3(0.f, 0.f, 1.f));
}

TEST(Transform, EveryMoveReachesEveryDescendantWhateverWasReadOrConsumedBetween) {
  // A change skips subtrees still flagged from the last one; whatever a reader or physics took
  // from deep inside must make the next change walk down to it again.
  Scene scene;
  auto& root = scene.CreateObject("root");
  auto& mid = scene.CreateObject("mid", &root.transform());
  auto& leaf = scene.CreateObject("leaf", &mid.transform());
  // A sibling of the leaf that most of the actions leave alone, so one branch can be touched while
  // the other still carries its flag.
  auto& hidden = scene.CreateObject("hidden", &mid.transform());
  mid.transform().SetLocalPosition({0.f, 1.f, 0.f});
  leaf.transform().SetLocalPosition({0.f, 0.f, 1.f});
  // Stays null until the last action creates the object, which is why its checks below are
  // conditional.
  vx::GameObject* late = nullptr;
  // What happens between two moves of the root. Clearing the leaf's flag alone is the telling
  // case: mid is still flagged, so a walk that stopped at mid would leave the leaf unflagged.
  const std::vector<std::pair<const char*, std::function<void()>>> between = {
      {"nothing", [] {}},
      {"the leaf's position read", [&] { (void)leaf.transform().position(); }},
      {"the leaf's matrix read", [&] { (void)leaf.transform().localToWorld(); }},
      {"the leaf's rotation and scale read",
       [&] {
         (void)leaf.transform().rotation();
         (void)leaf.transform().lossyScale();
       }},
      {"the leaf's flag consumed", [&] { leaf.transform().hasChanged = false; }},
      {"every flag consumed",
       [&] {
         for (vx::Transform* t : {&root.transform(), &mid.transform(), &leaf.transform(), &hidden.transform()})
           t->hasChanged = false;
       }},
      {"a child added under the leaf", [&] { late = &scene.CreateObject("late", &leaf.transform()); }},
  };
  float z = 0.f;
  for (const auto& [what, act] : between) {
    SCOPED_TRACE(what);
    // The first move flags the tree, the action then disturbs it, and the second move is the one
    // checked. In the first round z goes to 1, then 2, and the leaf must stand at z 3.
    root.transform().SetPosition({0.f, 0.f, z += 1.f});
    act();
    root.transform().SetPosition({0.f, 0.f, z += 1.f});
    EXPECT_TRUE(leaf.transform().hasChanged);
    EXPECT_TRUE(hidden.transform().hasChanged);
    ExpectNear(leaf.transform().position(), {0.f, 1.f, z + 1.f});
    ExpectNear(hidden.transform().position(), {0.f, 1.f, z});
    if (late) {
      EXPECT_TRUE(late->transform().hasChanged);
      // The new child has no offset of its own, so it stands exactly where the leaf does.
      ExpectNear(late->transform().position(), {0.f, 1.f, z + 1.f});
    }
  }
}

// One rotation in degrees about x, y and z, with an axis before and after it is applied.
struct EulerCase {
  Vec3 euler;
  Vec3 axisIn, axisOut;
};

class EulerOrder : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerOrder, TurnsAxesLikeZThenXThenY) {
  const auto& c = GetParam();
  ExpectNear(vx::EulerToQuat(c.euler) * c.axisIn, c.axisOut);
}

// Cases with two angles tell the orders apart. For (0, 90, 90), z first takes right to up and y
// leaves up alone; y first would take right to (0, 0, -1), where z would leave it.
INSTANTIATE_TEST_SUITE_P(
    Axes, EulerOrder,
    ::testing::Values(EulerCase{{90.f, 0.f, 0.f}, vx::kForward, {0.f, -1.f, 0.f}},   // pitch down
                      EulerCase{{0.f, 90.f, 0.f}, vx::kForward, vx::kRight},         // yaw right
                      EulerCase{{0.f, 0.f, 90.f}, vx::kRight, vx::kUp},              // roll
                      EulerCase{{0.f, 180.f, 0.f}, vx::kForward, {0.f, 0.f, -1.f}},  // faces the camera
                      // Order: z first, then x, then y.
                      EulerCase{{0.f, 90.f, 90.f}, vx::kRight, vx::kUp},
                      EulerCase{{90.f, 0.f, 90.f}, vx::kRight, {0.f, 0.f, 1.f}},
                      EulerCase{{90.f, 90.f, 0.f}, vx::kUp, vx::kRight},
                      EulerCase{{0.f, -45.f, 0.f}, vx::kForward, {-0.70710678f, 0.f, 0.70710678f}}));

TEST(Transform, EulerAnglesRoundTripIntoZeroTo360) {
  const std::vector<Vec3> cases = {{10.f, 20.f, 30.f},   {-10.f, -20.f, -30.f}, {0.f, 315.f, 0.f},
                                   {45.f, 135.f, 225.f}, {-80.f, 10.f, 5.f},    {0.f, 0.f, 0.f},
                                   {0.f, 359.5f, 0.f}};
  for (const Vec3& e : cases) {
    SCOPED_TRACE(testing::Message() << e.x << " " << e.y << " " << e.z);
    // Negative angles come back wrapped, for example -10 as 350.
    const Vec3 back = vx::QuatToEuler(vx::EulerToQuat(e));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.f);
      EXPECT_LT(back[i], 360.f);
    }
    // Compares rotations rather than angles, since different angle triples can describe the same
    // rotation.
    ExpectSameRotation(vx::EulerToQuat(back), vx::EulerToQuat(e));
    // Only with the pitch strictly between -90 and 90 do the angles come back as given, apart from
    // whole turns.
    if (e.x > -90.f && e.x < 90.f) {
      for (int i = 0; i < 3; ++i) {
        // Measures the distance round the circle. If -10 comes back as 349.995, the difference is
        // 359.995 and the shorter way round is 0.005, which passes.
        const float d = std::fmod(std::fabs(back[i] - e[i]), 360.f);
        EXPECT_LT(std::min(d, 360.f - d), 1e-2f) << "axis " << i;
      }
    }
  }
  // Straight up or down: still a valid rotation, no NaN.
  const Vec3 locked = vx::QuatToEuler(vx::EulerToQuat({90.f, 30.f, 20.f}));
  EXPECT_FALSE(std::isnan(locked.x) || std::isnan(locked.y) || std::isnan(locked.z));
  // At a pitch of 90, yaw and roll turn about the same line and cannot be told apart, so the
  // rotation is compared and not the three angles.
  ExpectSameRotation(vx::EulerToQuat(locked), vx::EulerToQuat({90.f, 30.f, 20.f}));
}

TEST(Transform, LookAtTurnsForwardTowardsTheTargetKeepingUp) {
  Scene scene;
  auto& o = scene.CreateObject("runner");
  o.transform().SetPosition({0.f, 0.f, 0.f});
  o.transform().LookAt({10.f, 0.f, 0.f});
  ExpectNear(o.transform().eulerAngles(), {0.f, 90.f, 0.f});
  o.transform().LookAt({0.f, 10.f, 10.f});
  // A positive x angle pitches down, so looking up by 45 is -45, read back as 315.
  ExpectNear(o.transform().eulerAngles(), {315.f, 0.f, 0.f}, 1e-3f);  // pitched up 45
  ExpectNear(o.transform().forward(), glm::normalize(Vec3(0.f, 1.f, 1.f)));
  // The forward axis alone would also fit an upside-down pose; this rules it out.
  EXPECT_GT(o.transform().up().y, 0.f);

  // Under a turned, moved parent the world forward still points at the target.
  auto& parent = scene.CreateObject("parent");
  parent.transform().SetPosition({3.f, 1.f, 2.f});
  parent.transform().SetEulerAngles({0.f, 70.f, 10.f});
  // The object keeps its world pose here, so its position is still the origin when it aims.
  o.transform().SetParent(&parent.transform());
  const Vec3 target{-4.f, 2.f, 9.f};
  // The target is a world point, while the object now hangs under a turned parent whose rotation
  // must be undone to get the right local one.
  o.transform().LookAt(target);
  ExpectNear(o.transform().forward(), glm::normalize(target - o.transform().position()));
  EXPECT_NEAR(o.transform().right().y, 0.f, 1e-4f);  // no roll

  // Straight up, or at itself: a valid rotation.
  o.transform().LookAt(o.transform().position() + Vec3(0.f, 5.f, 0.f));
  // Looking straight up makes the view direction parallel to the usual up axis, which then cannot
  // fix the sideways axis.
  ExpectNear(o.transform().forward(), vx::kUp);
  const Quat before = o.transform().rotation();
  // A target at the object's own position gives no direction at all, so the old rotation must
  // stay.
  o.transform().LookAt(o.transform().position());
  ExpectSameRotation(o.transform().rotation(), before);
}

TEST(Transform, SetParentKeepsTheWorldPoseUnlessAsked) {
  Scene scene;
  auto& parent = scene.CreateObject("parent");
  parent.transform().SetPosition({1.f, 1.f, 1.f});
  parent.transform().SetEulerAngles({0.f, 90.f, 0.f});
  parent.transform().SetLocalScale({2.f, 2.f, 2.f});
  auto& o = scene.CreateObject("o");
  o.transform().SetPosition({5.f, 0.f, 0.f});
  o.transform().SetEulerAngles({0.f, 30.f, 0.f});
  const Vec3 wp = o.transform().position();
  const Quat wr = o.transform().rotation();

  // Keeping the world pose is the default. The parent's scale of 2 is made up for by a local scale
  // of 0.5, leaving the world scale at 1.
  o.transform().SetParent(&parent.transform());
  ExpectNear(o.transform().position(), wp);
  ExpectSameRotation(o.transform().rotation(), wr);
  ExpectNear(o.transform().lossyScale(), Vec3(1.f));
  ExpectNear(o.transform().localScale(), Vec3(0.5f));
  EXPECT_EQ(parent.transform().childCount(), 1u);
  // An object with a parent leaves the scene's root list and returns to it when detached.
  EXPECT_EQ(scene.roots().size(), 1u);

  o.transform().SetParent(nullptr);
  ExpectNear(o.transform().position(), wp);
  ExpectSameRotation(o.transform().rotation(), wr);
  EXPECT_EQ(scene.roots().size(), 2u);

  // Without keeping the world pose, the local values stay as they were.
  o.transform().SetLocalPosition({1.f, 0.f, 0.f});
  o.transform().SetParent(&parent.transform(), false);
  ExpectNear(o.transform().localPosition(), {1.f, 0.f, 0.f});
  // The local (1, 0, 0) is doubled and turned to (0, 0, -2), then added to the parent's (1, 1, 1).
  ExpectNear(o.transform().position(), {1.f, 1.f, -1.f});

  // A parent cannot go under its own child.
  parent.transform().SetParent(&o.transform());
  // The request is refused and both links stay as they were. A loop would leave a climb through
  // the parents, such as the one in the cache test, without an end.
  EXPECT_EQ(parent.transform().parent(), nullptr);
  EXPECT_EQ(o.transform().parent(), &parent.transform());
}

TEST(Transform, ChildrenKeepTheirOrder) {
  Scene scene;
  auto& root = scene.CreateObject("root");
  auto& a = scene.CreateObject("a", &root.transform());
  auto& b = scene.CreateObject("b", &root.transform());
  auto& c = scene.CreateObject("c", &root.transform());
  EXPECT_EQ(b.transform().siblingIndex(), 1u);
  // Leaving and coming back puts b last; its old place between a and c is not restored.
  b.transform().SetParent(nullptr);
  b.transform().SetParent(&root.transform());
  EXPECT_EQ(root.transform().GetChild(0), &a.transform());
  EXPECT_EQ(root.transform().GetChild(1), &c.transform());
  EXPECT_EQ(root.transform().GetChild(2), &b.transform());
}

TEST(Transform, MoveTowardsNeverOvershoots) {
  ExpectNear(vx::MoveTowards({0.f, 0.f, 0.f}, {10.f, 0.f, 0.f}, 3.f), {3.f, 0.f, 0.f});
  // The distance is 5 and the step 10, so the result is the target itself.
  ExpectNear(vx::MoveTowards({0.f, 0.f, 0.f}, {3.f, 4.f, 0.f}, 10.f), {3.f, 4.f, 0.f});
  // A step of 2.5 over a distance of 5 goes exactly half way.
  ExpectNear(vx::MoveTowards({0.f, 0.f, 0.f}, {3.f, 4.f, 0.f}, 2.5f), {1.5f, 2.f, 0.f});
  // With no distance left there is no direction to normalise, and the result must still be the
  // point and not NaN.
  ExpectNear(vx::MoveTowards({1.f, 1.f, 1.f}, {1.f, 1.f, 1.f}, 1.f), {1.f, 1.f, 1.f});
  ExpectNear(vx::MoveTowards({1.f, 1.f, 1.f}, {2.f, 1.f, 1.f}, 0.f), {1.f, 1.f, 1.f});
  // Stepping repeatedly arrives exactly.
  Vec3 p{0.f};
  // Ten steps of 0.1 cover the distance on paper and the eleventh takes up rounding. The exact
  // comparison below holds only if the last step returns the target and not a sum close to it.
  for (int i = 0; i < 11; ++i) p = vx::MoveTowards(p, {0.f, 0.f, 1.f}, 0.1f);
  EXPECT_EQ(p, Vec3(0.f, 0.f, 1.f));
}

}  // namespace
