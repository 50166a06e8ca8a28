// The texts of a real level drawn every frame: level 22 as the level benchmark has it, 2.5 s in,
// with its meshes and shadows taken out of the list, so what is timed is the sky, the 3D labels
// (the gates' values, the points on blocks) and the run's screen, at full resolution; and the
// same for the home screen's panels and texts.
#include <benchmark/benchmark.h>

#include <string>

#include "OffscreenBench.h"
#include "assets/look/Look.h"
#include "assets/text/Glyphs.h"
#include "automation/bot/Session.h"
#include "game/GameManager.h"
#include "platform/render/collect/SceneCollector.h"
#include "platform/render/collect/UiCollector.h"
#include "progression/LevelManager.h"

namespace {

using namespace vexa;

enum class Frame { Run, Floor, Home };

// Run: level 22 in play. Floor: the same frame with its labels and screen left out too. Home:
// level 2's home screen before the run, the screen with the most panels and texts.
void Texts(benchmark::State& state, Frame frame) {
  const int height = static_cast<int>(state.range(0)), width = height * 9 / 16;
  vx::RendererOptions options;
  options.renderScale = 1.f;
  auto ctx = bench::OffscreenTarget(state, width, height, options);
  if (!ctx) return;
  GameOptions o;
  o.screen = {static_cast<float>(width), static_cast<float>(height)};
  bot::Session s(o);
  s.game().levelManager->SetCurrentGameLevel(frame == Frame::Home ? 2 : 22);
  s.game().levelManager->SetHealthLevel(20);
  s.game().ResetScene();
  s.Frame();
  if (frame != Frame::Home) s.game().Play();
  for (int i = 0; i < 150; ++i) s.Frame();
  vx::RenderList list;
  list.lighting = assets::look::Lighting();
  vx::SceneCollector().Collect(s.scene(), list);
  vx::UiCollector().Collect(s.scene(), list);
  list.instances.clear();
  list.shadows.clear();
  if (frame == Frame::Floor) {
    list.labels.clear();
    list.ui.clear();
  }
  ctx->Render(list, true);
  for (auto _ : state) ctx->Render(list, true);
  state.counters["labels"] = static_cast<double>(list.labels.size());
  state.counters["ui_items"] = static_cast<double>(list.ui.size());
  state.counters["triangles"] = static_cast<double>(ctx->Stats().triangles);
}
// What the outlines add to an upload: every page of the game's font stack for a language, the
// Latin one alone and with the Japanese face.
void BM_PagesWithOutlines(benchmark::State& state, const char* language) {
  const vx::Font font(assets::FontStack(language, assets::EmbeddedTables()));
  if (!font.Valid()) {
    state.SkipWithError(font.Error().c_str());
    return;
  }
  for (auto _ : state)
    for (int p = 0; p < font.PageCount(); ++p) benchmark::DoNotOptimize(font.PageWithOutlines(p).data());
  state.counters["pages"] = font.PageCount();
  state.counters["glyphs"] = font.GlyphCount();
}
BENCHMARK_CAPTURE(BM_PagesWithOutlines, en, "en")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PagesWithOutlines, ja, "ja")->Unit(benchmark::kMillisecond);

void BM_TextsOfLevel22(benchmark::State& state) { Texts(state, Frame::Run); }
void BM_NoTextsOfLevel22(benchmark::State& state) { Texts(state, Frame::Floor); }
void BM_TextsOfHomeScreen(benchmark::State& state) { Texts(state, Frame::Home); }
// CPU is the whole process (the rasteriser threads too). Argument: framebuffer height (9:16).
BENCHMARK(BM_TextsOfLevel22)
    ->Arg(960)
    ->Arg(1920)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(BM_TextsOfHomeScreen)
    ->Arg(1920)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(BM_NoTextsOfLevel22)
    ->Arg(1920)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace
