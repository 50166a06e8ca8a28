// A real level drawn every frame: level 22 (the heaviest normal level) a few seconds into the run,
// with a crowd of 20 at the first wall, collected from the scene and drawn offscreen at the
// phone-sized 540 x 960 and at 1080 x 1920, as the game draws it (the automatic render scale: full
// resolution on a software rasteriser), and at 1080 x 1920 with the 3D pass at the scale a GPU
// would get there (0.75), stretched under the UI.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "assets/look/Look.h"
#include "OffscreenBench.h"
#include "automation/bot/Session.h"
#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "platform/render/collect/SceneCollector.h"
#include "platform/render/collect/UiCollector.h"
#include "progression/LevelManager.h"

namespace {

using namespace vexa;

void RenderLevel22(benchmark::State& state, bool asOnAGpu) {
  const int height = static_cast<int>(state.range(0));
  const int width = height * 9 / 16;
  vx::RendererOptions options;
  options.renderScale = vx::kAutoRenderScale;
  if (asOnAGpu) options.software = 0;
  auto ctx = bench::OffscreenTarget(state, width, height, options);
  if (!ctx) return;
  GameOptions o;
  o.screen = {static_cast<float>(width), static_cast<float>(height)};
  bot::Session s(o);
  LevelManager& lm = *s.game().levelManager;
  lm.SetCurrentGameLevel(22);
  lm.SetHealthLevel(20);
  s.game().ResetScene();
  s.Frame();
  s.game().Play();
  for (int i = 0; i < 150; ++i) s.Frame();  // 2.5 s in: the crowd firing at the first wall
  const vx::SceneCollector world;
  const vx::UiCollector screens;
  vx::RenderList list;
  auto collect = [&] {
    list.Clear();
    list.lighting = assets::look::Lighting();
    world.Collect(s.scene(), list);
    screens.Collect(s.scene(), list);
  };
  collect();
  ctx->Render(list, true);  // uploads meshes outside the timed loop
  for (auto _ : state) {
    collect();
    ctx->Render(list, true);
  }
  // VEXA_BENCH_SHOT=<dir> saves the frame, outside the timed loop, to compare looks between builds.
  if (const char* dir = std::getenv("VEXA_BENCH_SHOT")) {
    const std::string path = std::string(dir) + "/render_level22_" + std::to_string(height) +
                             (asOnAGpu ? "_scaled" : "") + ".png";
    if (!ctx->RenderToPng(list, path)) state.SkipWithError(("could not save " + path).c_str());
  }
  state.counters["draw_calls"] = ctx->Stats().drawCalls;
  state.counters["triangles"] = static_cast<double>(ctx->Stats().triangles);
  state.counters["scene_height"] = ctx->Stats().sceneHeight;
  state.SetLabel(ctx->RendererName());
}

void BM_RenderLevel22(benchmark::State& state) { RenderLevel22(state, false); }
void BM_RenderLevel22ScaledAsOnAGpu(benchmark::State& state) { RenderLevel22(state, true); }
// CPU is the whole process (the rasteriser threads too). Argument: framebuffer height (9:16).
BENCHMARK(BM_RenderLevel22)->Arg(960)->Arg(1920)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RenderLevel22ScaledAsOnAGpu)->Arg(1920)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(2.0);

}  // namespace
