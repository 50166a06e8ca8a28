// One physics step of the real game scene at its busiest: a crowd of 200 runners from the runner
// template, full box walls from the box template and 600 friendly shots in flight.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "assets/GameApp.h"
#include "crowd/Bullet.h"
#include "crowd/Player.h"
#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "platform/physics/PhysicsWorld.h"
#include "progression/LevelManager.h"
#include "track/GroundManager.h"

namespace {

using namespace vexa;

constexpr float kStep = 0.02f;

struct Busy {
  std::unique_ptr<GameApp> app;
  vx::PhysicsWorld* world = nullptr;
  std::vector<vx::GameObject*> shots;

  Busy() {
    app = std::make_unique<GameApp>(GameOptions{});
    GameManager& gm = app->game();
    gm.levelManager->SetCurrentGameLevel(2);
    gm.ResetScene();
    app->Frame();
    gm.Play();
    gm.playerManager->SpawnPlayers(199);
    vx::Scene& s = app->scene();
    // Three full walls (4 rows x 9 columns x 3 layers) ahead of the crowd, as the densest levels
    // build them, under a segment of their own.
    vx::GameObject& seg = s.CreateObject(
        "BenchWalls", gm.groundManager->Stacks ? &gm.groundManager->Stacks->transform() : nullptr);
    for (int w = 0; w < 3; ++w)
      for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 3; ++k)
          for (int j = -4; j <= 4; ++j)
            s.Instantiate(gm.groundManager->dynamicBoxTemplate,
                          {static_cast<float>(j), k + 0.5f,
                           30.f + 12.f * static_cast<float>(w) + static_cast<float>(r)},
                          vx::Identity(), &seg.transform());
    vx::Transform* bullets = gm.playerManager->BulletsContainer();
    for (int i = 0; i < 600; ++i) {
      vx::GameObject* shot = s.Instantiate(gm.playerManager->bulletTemplate, vx::Vec3(0.f));
      shot->transform().SetPosition({-4.f + 8.f * static_cast<float>(i % 25) / 24.f, 1.f,
                                     2.f + 24.f * static_cast<float>(i / 25) / 24.f});
      shot->transform().SetParent(bullets, true);
      shot->GetComponent<Bullet>()->Init(BulletType::Friendly);
      shots.push_back(shot);
    }
    // Settle: walls fall asleep, runners take their places.
    for (int i = 0; i < 30; ++i) app->Frame(kStep / s.time().timeScale);
    world = vx::PhysicsWorld::Of(s);
  }

  // The runners are placed every step as the crowd steers, which keeps them awake the way the
  // game's own step does; they sway sideways and never reach the walls.
  void MoveCrowd(int step) {
    GameManager& gm = app->game();
    const float sway = 0.5f * std::sin(0.1f * static_cast<float>(step));
    const vx::Vec3 centre = gm.playerManager->playersCenterPoint + vx::Vec3(sway, 0.f, 0.f);
    for (Player* p : gm.playerManager->controlledPlayersList)
      p->transform().SetPosition(centre + p->positionMarginToCenter + p->randomDifPosition);
  }

  // The shots fly on, and come round again before they reach the walls.
  void MoveShots() {
    for (vx::GameObject* shot : shots) {
      vx::Vec3 p = shot->transform().position();
      p.z += 22.f * kStep;
      if (p.z > 27.f) p.z -= 25.f;
      shot->transform().SetPosition(p);
    }
  }
};

// The physics world's step alone: sync of moved shots, simulation, contacts.
void BM_PhysicsStep_Crowd200_Walls_Shots600(benchmark::State& state) {
  Busy b;
  for (auto _ : state) {
    b.MoveShots();
    b.world->Step(kStep);
  }
  state.counters["bodies"] = static_cast<double>(b.world->objectCount());
  state.counters["awake"] = static_cast<double>(b.world->awakeCount());
}
BENCHMARK(BM_PhysicsStep_Crowd200_Walls_Shots600)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same step with the crowd awake, as in play: every runner placed again before each step.
void BM_PhysicsStep_AwakeCrowd200_Walls_Shots600(benchmark::State& state) {
  Busy b;
  int step = 0;
  for (auto _ : state) {
    b.MoveCrowd(step++);
    b.MoveShots();
    b.world->Step(kStep);
  }
  state.counters["bodies"] = static_cast<double>(b.world->objectCount());
  state.counters["awake"] = static_cast<double>(b.world->awakeCount());
}
BENCHMARK(BM_PhysicsStep_AwakeCrowd200_Walls_Shots600)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A whole frame with one fixed step: every behaviour's step (runners placing themselves and
// firing, shots flying) plus physics, contacts and the frame's updates. Rebuilt when the shots
// have flown their range.
void BM_FixedStepFrame_Crowd200_Walls_Shots600(benchmark::State& state) {
  auto b = std::make_unique<Busy>();
  int steps = 0;
  for (auto _ : state) {
    b->app->Frame(kStep / b->app->scene().time().timeScale);
    if (++steps == 40) {
      state.PauseTiming();
      b.reset();  // one game at a time: the game manager is a single instance
      b = std::make_unique<Busy>();
      steps = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_FixedStepFrame_Crowd200_Walls_Shots600)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
