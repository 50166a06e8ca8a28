// One physics step of a busy level: a crowd of 200 kinematic runners, 600 shots in flight and
// five resting walls of 4 rows x 9 columns x 3 layers of boxes, on a road of static tiles.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace {

using namespace vx;

constexpr int kGround = 1, kRunner = 2, kShot = 3, kBox = 4;
constexpr float kStep = 0.02f;

struct Level {
  Scene scene{nullptr, 42};
  PhysicsWorld* world = nullptr;
  std::vector<GameObject*> runners;
  std::vector<Vec3> offsets;
  std::vector<GameObject*> shots;
  float crowdZ = 0.f;
  long long step = 0;

  Level() {
    world = &PhysicsWorld::Install(scene);
    LayerMatrix& m = world->layers();
    m.SetAll(PairMode::Ignore);
    m.Set(kBox, kBox, PairMode::Solid);
    m.Set(kBox, kGround, PairMode::Solid);
    m.Set(kRunner, kBox, PairMode::Solid);
    m.Set(kRunner, kGround, PairMode::ReportOnly);
    m.Set(kShot, kBox, PairMode::ReportOnly);

    for (int t = 0; t < 12; ++t) {
      GameObject& tile = scene.CreateObject("tile");
      tile.layer = kGround;
      tile.transform().SetPosition(Vec3(0.f, -0.5f, t * 10.f));
      tile.AddComponent<BoxCollider>().size = Vec3(10.f, 1.f, 10.f);
    }
    for (int w = 0; w < 5; ++w)
      for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < 9; ++x) {
            GameObject& box = scene.CreateObject("box");
            box.layer = kBox;
            box.transform().SetPosition(Vec3(x - 4.f, y + 0.5f, 30.f + w * 15.f + z));
            box.AddComponent<BoxCollider>();
            box.AddComponent<Rigidbody>().mass = 0.5f;
          }
    for (int i = 0; i < 200; ++i) {
      GameObject& r = scene.CreateObject("runner");
      r.layer = kRunner;
      auto& cap = r.AddComponent<CapsuleCollider>();
      cap.radius = 0.25f;
      cap.height = 1.8f;
      cap.center = Vec3(0.f, 0.9f, 0.f);
      r.AddComponent<Rigidbody>().isKinematic = true;
      offsets.push_back(Vec3(scene.random().Range(-2.5f, 2.5f), 0.f, scene.random().Range(-2.5f, 2.5f)));
      runners.push_back(&r);
    }
    // Shots spread over the 40 units in front of the crowd, as a steady stream would be.
    for (int i = 0; i < 600; ++i) {
      GameObject& s = scene.CreateObject("shot");
      s.layer = kShot;
      s.AddComponent<SphereCollider>().radius = 0.15f;
      s.AddComponent<Rigidbody>().isKinematic = true;
      const Vec3 from = offsets[static_cast<std::size_t>(i) % offsets.size()];
      s.transform().SetPosition(Vec3(from.x, 1.f, from.z + (i % 60) * 0.66f));
      shots.push_back(&s);
    }
    for (int i = 0; i < 10; ++i) Advance();
  }

  void Advance() {
    ++step;
    // The crowd sways sideways in place so the scene stays the same size for every sample.
    const float sway = 0.5f * std::sin(static_cast<float>(step) * 0.05f);
    for (std::size_t i = 0; i < runners.size(); ++i)
      runners[i]->transform().SetPosition(Vec3(offsets[i].x + sway, 0.f, crowdZ + offsets[i].z));
    for (std::size_t i = 0; i < shots.size(); ++i) {
      Transform& t = shots[i]->transform();
      Vec3 p = t.position() + Vec3(0.f, 0.f, 0.66f);  // 33 units/s
      if (p.z > crowdZ + 40.f) p = runners[i % runners.size()]->transform().position() + Vec3(0.f, 1.f, 0.f);
      t.SetPosition(p);
    }
    world->Step(kStep);
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  static auto level = std::make_unique<Level>();
  for (auto _ : state) level->Advance();
  state.counters["objects"] = static_cast<double>(level->world->objectCount());
  state.counters["awake"] = static_cast<double>(level->world->awakeCount());
  state.counters["touching"] = static_cast<double>(level->world->touchingPairCount());
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A level reset: the whole scene above built, stepped a little and torn down again.
void BM_LevelBuildAndClear(benchmark::State& state) {
  for (auto _ : state) {
    auto level = std::make_unique<Level>();
    benchmark::DoNotOptimize(level->world->objectCount());
  }
}
BENCHMARK(BM_LevelBuildAndClear)->Unit(benchmark::kMillisecond);

}  // namespace
