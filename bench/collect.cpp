// Turning the game's scene into a frame's draw list, as vexa does before every draw: the world
// (mesh bounds, characters, outlined labels, debris) and the screens. Measured at the start of a level with a
// big crowd, and on the home screen.
#include <benchmark/benchmark.h>

#include "assets/GameApp.h"
#include "assets/look/Look.h"
#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "platform/render/collect/SceneCollector.h"
#include "platform/render/collect/UiCollector.h"
#include "progression/LevelManager.h"
#include "screens/PanelManager.h"

namespace {

void Collect(benchmark::State& state, vexa::GameApp& app) {
  const vx::SceneCollector world;
  const vx::UiCollector screens;
  vx::RenderList list;
  for (auto _ : state) {
    list.Clear();
    list.lighting = vexa::assets::look::Lighting();
    world.Collect(app.scene(), list);
    screens.Collect(app.scene(), list);
    benchmark::DoNotOptimize(list.instances.data());
  }
  state.counters["instances"] = static_cast<double>(list.instances.size());
  std::size_t triangles = 0;
  for (const vx::MeshInstance& in : list.instances) triangles += in.mesh ? in.mesh->TriangleCount() : 0;
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["labels"] = static_cast<double>(list.labels.size());
  state.counters["ui"] = static_cast<double>(list.ui.size());
}

void BM_CollectLevelWithBigCrowd(benchmark::State& state) {
  vexa::GameApp app;
  vexa::GameManager& gm = app.game();
  gm.levelManager->SetHealthLevel(40);
  gm.levelManager->SetCurrentGameLevel(8);
  gm.ResetScene();
  gm.Play();
  app.RunFor(1.0);
  Collect(state, app);
  state.counters["runners"] = static_cast<double>(gm.playerManager->controlledPlayersList.size());
}
BENCHMARK(BM_CollectLevelWithBigCrowd)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CollectHomeScreen(benchmark::State& state) {
  vexa::GameApp app;
  Collect(state, app);
}
BENCHMARK(BM_CollectHomeScreen)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The costume shop: the grid and the 22 costume portraits, each a small stage of its own.
void BM_CollectShopWithPortraits(benchmark::State& state) {
  vexa::GameApp app;
  app.game().panelManager->OpenShopPanel();
  app.Frame();
  Collect(state, app);
  vx::RenderList list;
  vx::UiCollector().Collect(app.scene(), list);
  state.counters["overlays"] = static_cast<double>(list.overlays.size());
}
BENCHMARK(BM_CollectShopWithPortraits)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
