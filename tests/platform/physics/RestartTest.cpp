// A restarted world keeps nothing of its past: what it simulates next comes out bit for bit as in
// a world just made, with the colliders and bodies that were enabled when it restarted.
#include <algorithm>

#include "PhysicsFixture.h"

namespace vxtest {
namespace {

struct Ground {
  Scene scene;
  PhysicsWorld& world = PhysicsWorld::Install(scene);
  Ground() {
    GameObject& road = scene.CreateObject("road");
    road.transform().SetPosition(Vec3(0.f, -0.5f, 0.f));
    road.AddComponent<BoxCollider>().size = Vec3(30.f, 1.f, 60.f);
  }
  GameObject& Crate(Vec3 at) {
    GameObject& b = scene.CreateObject("crate");
    b.transform().SetPosition(at);
    b.AddComponent<BoxCollider>();
    b.AddComponent<Rigidbody>().startAsleep = false;
    return b;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step(0.02f);
  }

  // Piles of crates dropped, knocked about and cleared away: the kind of past a long run leaves.
  void Past() {
    for (int round = 0; round < 4; ++round) {
      std::vector<GameObject*> crates;
      for (int i = 0; i < 12 + round * 5; ++i)
        crates.push_back(&Crate(Vec3(static_cast<float>(i % 5) * 0.9f - 2.f, 0.5f + static_cast<float>(i / 5),
                                     static_cast<float>(round))));
      Steps(40);
      for (std::size_t i = 0; i < crates.size(); i += 2) scene.Destroy(crates[i]);
      Steps(20);
      for (std::size_t i = 1; i < crates.size(); i += 2) scene.Destroy(crates[i]);
    }
  }

  // A wall of crates rammed by a ball: where each crate ends, and how it is turned.
  std::vector<float> RamAWall() {
    std::vector<GameObject*> wall;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 6; ++x)
        wall.push_back(&Crate(Vec3(static_cast<float>(x) - 2.5f, 0.5f + static_cast<float>(y), 5.f)));
    GameObject& ram = scene.CreateObject("ram");
    ram.transform().SetPosition(Vec3(0.3f, 0.8f, 2.f));
    ram.AddComponent<SphereCollider>().radius = 0.6f;
    ram.AddComponent<Rigidbody>().isKinematic = true;
    for (int i = 0; i < 90; ++i) {
      ram.transform().Translate(Vec3(0.f, 0.f, 0.08f));
      world.Step(0.02f);
    }
    std::vector<float> poses;
    for (const GameObject* c : wall) {
      const Vec3 p = c->transform().position();
      const Quat q = c->transform().rotation();
      poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return poses;
  }
};

TEST(PhysicsRestart, ARestartedWorldPlaysAsOneJustMade) {
  Ground fresh;
  const std::vector<float> expected = fresh.RamAWall();
  float knocked = 0.f;
  for (std::size_t z = 2; z < expected.size(); z += 7) knocked = std::max(knocked, expected[z] - 5.f);
  ASSERT_GT(knocked, 0.5f);  // the ram went through the wall

  Ground used;
  used.Past();
  used.world.Restart();
  EXPECT_EQ(used.RamAWall(), expected);
  EXPECT_EQ(used.world.objectCount(), fresh.world.objectCount());
}

}  // namespace
}  // namespace vxtest
