// Raycasts, as the frame loop uses them for pointer presses.
#include "PhysicsFixture.h"

namespace vxtest {
namespace {

// Three boxes stand along +z, and each later query removes the previous winner by a different
// means: trigger filter, layer mask, reach or deactivation.
TEST_F(PhysicsTest, RaycastReturnsTheNearestHit) {
  // Created far-to-near so that creation order cannot stand in for distance.
  Box("far", Kind::Static, Vec3(0.f, 0.f, 9.f));
  Box("mid", Kind::Kinematic, Vec3(0.f, 0.f, 6.f));
  GameObject& near = Box("near", Kind::Static, Vec3(0.f, 0.f, 3.f), Vec3(1.f), true);
  const Ray ray{Vec3(0.f), Vec3(0.f, 0.f, 2.f)};  // not normalised on purpose
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast(ray, 100.f, hit));
  EXPECT_EQ(hit.gameObject, &near);
  // The unit box centred at z = 3 has its front face at 2.5. With a direction of length 2, a
  // distance counted in direction lengths would come out as 1.25, so this pins it to world units.
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 2.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
  EXPECT_EQ(world.Raycast(ray, 100.f), &near);
  // Without triggers the press area is looked through.
  ASSERT_TRUE(world.Raycast(ray, 100.f, hit, false));
  EXPECT_EQ(hit.gameObject->name, "mid");
  // Layer mask: only layer 3.
  scene.Find("far")->layer = 3;
  // The mask has one bit per layer. near and mid stay on layer 0, so bit 3 skips both although
  // they are closer. The layer was changed with no step in between, so the query itself has to
  // notice it.
  ASSERT_TRUE(world.Raycast(ray, 100.f, hit, true, 1u << 3));
  EXPECT_EQ(hit.gameObject->name, "far");
  // Out of reach, inactive, or no direction: nothing.
  EXPECT_EQ(world.Raycast(ray, 2.f), nullptr);
  near.SetActive(false);
  EXPECT_EQ(world.Raycast(ray, 100.f)->name, "mid");
  EXPECT_EQ(world.Raycast(Ray{Vec3(0.f), Vec3(0.f)}, 100.f), nullptr);
}

// No Step is called here, so every raycast must pick up transform changes and new colliders by
// itself.
TEST_F(PhysicsTest, RaycastSeesMovesAndNewObjectsWithoutAStep) {
  GameObject& tile = Box("tile", Kind::Static, Vec3(0.f, 0.f, 50.f));
  const Ray ray{Vec3(0.f, 5.f, 0.f), Vec3(0.f, -1.f, 0.f)};
  EXPECT_EQ(world.Raycast(ray, 10.f), nullptr);
  tile.transform().SetPosition(Vec3(0.f));
  EXPECT_EQ(world.Raycast(ray, 10.f), &tile);
  // The ball's top is at y = 2.5, above the tile's at 0.5, so the downward ray from y = 5 meets it
  // first.
  GameObject& runner = Ball("runner", Kind::Kinematic, Vec3(0.f, 2.f, 0.f));
  EXPECT_EQ(world.Raycast(ray, 10.f), &runner);
}

TEST_F(PhysicsTest, RaycastNamesTheChildColliderOfACompoundBody) {
  GameObject& block = scene.CreateObject("block");
  block.AddComponent<Rigidbody>().isKinematic = true;
  block.AddComponent<BoxCollider>().size = Vec3(1.f, 0.2f, 1.f);
  GameObject& post = scene.CreateObject("post", &block.transform());
  post.transform().SetLocalPosition(Vec3(2.f, 0.f, 0.f));
  post.AddComponent<BoxCollider>();
  // Moving the parent last carries post to (2, 0, 5). The block's own box spans x from -0.5 to
  // 0.5, so the ray at x = 2 can only meet the child, and the hit must name post rather than the
  // object holding the Rigidbody.
  block.transform().SetPosition(Vec3(0.f, 0.f, 5.f));
  EXPECT_EQ(world.Raycast(Ray{Vec3(2.f, 5.f, 5.f), Vec3(0.f, -1.f, 0.f)}, 10.f), &post);
  EXPECT_EQ(world.Raycast(Ray{Vec3(0.f, 5.f, 5.f), Vec3(0.f, -1.f, 0.f)}, 10.f), &block);
}

TEST_F(PhysicsTest, PointerPressReachesTheColliderUnderIt) {
  struct Press : Behaviour {
    int downs = 0;
    void OnPointerDown() override { ++downs; }
  };
  GameObject& cam = scene.CreateObject("camera");
  cam.transform().SetPosition(Vec3(0.f, 0.f, -10.f));
  scene.SetMainCamera(&cam.AddComponent<SceneCamera>());
  GameObject& tile = Box("tile", Kind::Static, Vec3(0.f), Vec3(2.f), true);
  auto& press = tile.AddComponent<Press>();
  // The screen centre puts the press on the camera's view axis, which passes through the tile at
  // the origin. The tile is a trigger, so presses have to count triggers as hits.
  scene.input().SetPointer(scene.screenSize() * 0.5f, true);
  scene.Frame(1.0 / 60.0);
  EXPECT_EQ(press.downs, 1);
}

}  // namespace
}  // namespace vxtest
