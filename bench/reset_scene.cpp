// ResetScene of the heaviest normal level: ten elements with gates, four rows and three layers
// of boxes, two trap slots of two traps each.
#include <benchmark/benchmark.h>

#include "assets/GameApp.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "progression/LevelManager.h"

namespace {

constexpr int kHeaviestLevel = 22;  // above rc_bmyc3l (20) and rc_bmzc2l (15); 23 is a bonus level

void BM_ResetSceneHeaviestLevel(benchmark::State& state) {
  vexa::GameApp app;
  vexa::GameManager& gm = app.game();
  gm.levelManager->SetCurrentGameLevel(kHeaviestLevel);
  gm.ResetScene();
  std::size_t objects = 0;
  for (auto _ : state) {
    gm.ResetScene();
    objects = app.scene().objectCount();
    benchmark::ClobberMemory();
  }
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["elements"] = gm.levelManager->StackCountByLevel();
}
BENCHMARK(BM_ResetSceneHeaviestLevel)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same reset the way the game meets it: from a button handler inside a frame, with the old
// level destroyed at the frame's end and the next physics step taking in the new one.
void BM_ResetSceneInsideAFrame(benchmark::State& state) {
  vexa::GameApp app;
  vexa::GameManager& gm = app.game();
  gm.levelManager->SetCurrentGameLevel(kHeaviestLevel);
  gm.ResetScene();
  app.Frame();
  for (auto _ : state) {
    app.scene().mainThread().Post([&gm] { gm.ResetScene(); });
    app.Frame();
  }
}
BENCHMARK(BM_ResetSceneInsideAFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
