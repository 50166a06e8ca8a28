// Frame cost of a heavy play scene drawn offscreen at the phone-sized 540 x 960 and at 1080 x 1920:
// 100 runners, about 1000 boxes, 600 shots, road, buildings, gate labels and a UI bar.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/backends/offscreen/OffscreenContext.h"
#include "platform/render/collect/LodSelector.h"
#include "platform/render/scene/CharacterRig.h"

namespace {

using namespace vx;

struct HeavyScene {
  Mesh road = meshes::Box({9.f, 0.4f, 20.f});
  Mesh box = meshes::BevelBox({1.f, 1.f, 1.f}, 0.06f);
  Mesh boxFar = meshes::Box({1.f, 1.f, 1.f});  // once the bevels are under a pixel wide
  Mesh shot = meshes::Icosphere(0.12f, 0);
  Mesh building = meshes::BevelBox({1.f, 1.f, 1.f}, 0.15f);
  Mesh ground = meshes::Plane(400.f, 400.f);
  Mesh gate = meshes::Box({4.f, 3.f, 0.15f});
  Material roadMat{{0.55f, 0.58f, 0.66f, 1.f}};
  Material grass{{0.45f, 0.8f, 0.35f, 1.f}};
  Material boxMats[3] = {Material({1.f, 0.75f, 0.2f, 1.f}), Material({0.95f, 0.35f, 0.3f, 1.f}),
                         Material({0.3f, 0.6f, 1.f, 1.f})};
  Material shotMat{{1.f, 0.9f, 0.3f, 1.f}, {0.4f, 0.3f, 0.f}};
  Material buildingMats[2] = {Material({0.85f, 0.88f, 0.95f, 1.f}), Material({0.7f, 0.78f, 0.9f, 1.f})};
  Material gateMat{{0.2f, 0.9f, 0.4f, 0.55f}};
  CharacterLook look;
  RenderList list;
  // Levels of detail picked as the scene collector picks them; the keys stand for the objects.
  LodSelector lod;
  char boxKeys[1000] = {}, runnerKeys[100] = {};

  HeavyScene() { box.farther = {&boxFar, 16.f}; }

  void Build(float t, float screenHeight = 960.f) {
    list.Clear();
    list.camera.position = {0, 10, -11};
    list.camera.target = {0, 0, 8};
    lod.BeginFrame(list.camera, screenHeight);
    list.Add(ground, grass, glm::translate(glm::mat4(1.f), {0, -0.45f, 150}));
    for (int i = 0; i < 12; ++i) list.Add(road, roadMat, glm::translate(glm::mat4(1.f), {0, -0.2f, 20.f * i}));
    for (int i = 0; i < 40; ++i) {
      const float side = i % 2 ? 1.f : -1.f;
      const glm::vec3 size{6.f, 8.f + static_cast<float>(i * 7 % 11), 8.f};
      list.Add(building, buildingMats[i % 4 / 2],
               glm::scale(glm::translate(glm::mat4(1.f), {side * 10.f, size.y * 0.5f, 10.f * (i / 2)}), size));
    }
    // Box walls ahead of the crowd.
    for (int i = 0; i < 1000; ++i) {
      const int row = i / 40, col = i % 40;
      const glm::vec3 at{-3.9f + 0.9f * static_cast<float>(col % 10), 0.45f + 0.9f * static_cast<float>(col / 10),
                         14.f + 6.f * static_cast<float>(row)};
      const Mesh& mesh = lod.Pick(&boxKeys[i], box, lod.PixelsTall(at, 0.85f));
      list.instances.push_back({&mesh, &boxMats[(row + col) % 3], glm::scale(glm::translate(glm::mat4(1.f), at), glm::vec3(0.85f)),
                                glm::vec4(1.f), false});
    }
    // The crowd, running.
    for (int i = 0; i < 100; ++i) {
      const glm::vec3 at{-3.f + 0.6f * static_cast<float>(i % 10), 0.f, 2.f + 0.6f * static_cast<float>(i / 10)};
      const glm::mat4 root = glm::scale(glm::translate(glm::mat4(1.f), at), glm::vec3(0.5f));
      const int level = lod.Level(&runnerKeys[i], kCharacterLodPixels,
                                  lod.PixelsTall(at + glm::vec3(0.f, 0.45f, 0.f), 0.5f * kCharacterHeight));
      AppendCharacter(list, look, root, EvaluatePose(CharacterPose::Run, t + 0.07f * static_cast<float>(i)), true, level);
    }
    for (int i = 0; i < 600; ++i) {
      const glm::vec3 at{-3.f + 0.6f * static_cast<float>(i % 10), 0.6f, 8.f + 0.5f * static_cast<float>(i / 10)};
      list.Add(shot, shotMat, glm::translate(glm::mat4(1.f), at));
    }
    for (int g = 0; g < 3; ++g) {
      const float z = 30.f + 40.f * static_cast<float>(g);
      for (float side : {-2.1f, 2.1f}) {
        list.Add(gate, gateMat, glm::translate(glm::mat4(1.f), {side, 1.5f, z}));
        list.labels.push_back({side < 0 ? "+10" : "x2", {side, 2.f, z - 0.1f}, 1.3f, glm::vec4(1.f), TextAlign::Center,
                               false, glm::quat(1, 0, 0, 0), true});
      }
    }
    list.Panel({40, 1720, 1000, 160}, {0.1f, 0.15f, 0.3f, 0.85f}, 40);
    list.Text({40, 1720, 1000, 160}, "LEVEL 12   <sprite=0> 4520", 80, glm::vec4(1.f));
    lod.Prune();
  }
};

void BM_RenderHeavyScene(benchmark::State& state) {
  RendererOptions options;
  options.msaaSamples = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const auto screen = static_cast<float>(height);
  std::string why;
  auto ctx = OffscreenContext::Create(height * 9 / 16, height, options, &why);
  if (!ctx) {
    state.SkipWithError(("no offscreen GL: " + why).c_str());
    return;
  }
  HeavyScene scene;
  float t = 0.f;
  scene.Build(t, screen);
  ctx->Render(scene.list, true);  // uploads meshes outside the timed loop
  for (auto _ : state) {
    t += 1.f / 60.f;
    scene.Build(t, screen);
    ctx->Render(scene.list, true);
  }
  // VEXA_BENCH_SHOT=<dir> saves a frame, outside the timed loop, to compare looks between builds.
  if (const char* dir = std::getenv("VEXA_BENCH_SHOT")) {
    const std::string path = std::string(dir) + "/render_heavy_msaa" + std::to_string(state.range(0)) + "_" +
                             std::to_string(height) + ".png";
    scene.Build(0.f, screen);  // the same poses every run, so shots of two builds can be compared
    if (!ctx->RenderToPng(scene.list, path)) state.SkipWithError(("could not save " + path).c_str());
  }
  state.counters["draw_calls"] = ctx->Stats().drawCalls;
  state.counters["triangles"] = static_cast<double>(ctx->Stats().triangles);
  state.counters["instances"] = static_cast<double>(ctx->Stats().instances);
  state.SetLabel(ctx->RendererName());
}
// CPU is the whole process (the rasteriser threads too), which stays readable on a busy machine.
// Arguments: multisampling, framebuffer height (portrait 9:16).
BENCHMARK(BM_RenderHeavyScene)->Args({0, 960})->Args({4, 960})->Args({0, 1920})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(2.0);

// Building the list alone: what the scene walk costs before GL sees anything.
void BM_BuildHeavySceneList(benchmark::State& state) {
  HeavyScene scene;
  float t = 0.f;
  for (auto _ : state) {
    t += 1.f / 60.f;
    scene.Build(t);
    benchmark::DoNotOptimize(scene.list.instances.data());
  }
}
BENCHMARK(BM_BuildHeavySceneList)->Unit(benchmark::kMicrosecond);

// The costume shop: a UI grid with 22 models on it, each its own small 3D view between UI items.
void BM_RenderModelViews(benchmark::State& state) {
  std::string why;
  auto ctx = OffscreenContext::Create(540, 960, {}, &why);
  if (!ctx) {
    state.SkipWithError(("no offscreen GL: " + why).c_str());
    return;
  }
  const int views = static_cast<int>(state.range(0));
  CharacterLook look;
  RenderList list;
  list.Panel({0, 0, 1080, 1920}, {0.2f, 0.3f, 0.5f, 1.f});
  for (int i = 0; i < views; ++i) {
    const UiRect cell{100.f + 210.f * static_cast<float>(i % 4), 1500.f - 210.f * static_cast<float>(i / 4), 184.f, 184.f};
    list.Panel(cell, {0.6f, 0.83f, 1.f, 1.f}, 36.f);
    UiOverlay ov;
    ov.beforeUi = list.ui.size();
    ov.rect = cell;
    const glm::vec3 at{6000.f + 10.f * static_cast<float>(i), 50.f, 0.f};
    ov.camera.position = at + glm::vec3(0.f, 1.6f, -2.6f);
    ov.camera.target = at + glm::vec3(0.f, 1.28f, 0.f);
    ov.camera.fovYDegrees = 38.f;
    RenderList figure;
    AppendCharacter(figure, look, glm::translate(glm::mat4(1.f), at), EvaluatePose(CharacterPose::Idle, 0.f), false);
    ov.instances = figure.instances;
    list.overlays.push_back(std::move(ov));
    list.Text({cell.x, cell.y, cell.w, 50.f}, "200", 36.f, glm::vec4(1.f));
  }
  ctx->Render(list, true);
  for (auto _ : state) ctx->Render(list, true);
  state.counters["draw_calls"] = ctx->Stats().drawCalls;
  state.counters["triangles"] = static_cast<double>(ctx->Stats().triangles);
}
BENCHMARK(BM_RenderModelViews)->Arg(0)->Arg(22)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(1.0);

}  // namespace
