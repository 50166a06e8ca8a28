// One headless frame of a scene with 1,000 active behaviours doing trivial work in FixedUpdate
// and Update: the frame loop's own cost, without physics or rendering.
#include <benchmark/benchmark.h>

#include "platform/core/Scene.h"

namespace {

class Mover : public vx::Behaviour {
 public:
  float speed = 1.f;
  float acc = 0.f;
  void FixedUpdate() override { acc += speed * scene().time().deltaTime; }
  void Update() override { acc *= 0.999f; }
};

void BM_FrameLoop(benchmark::State& state) {
  vx::Scene scene;
  scene.time().timeScale = 1.2f;  // the game's scale: one fixed step per 60 Hz frame
  const auto count = static_cast<int>(state.range(0));
  auto& root = scene.CreateObject("root");
  for (int i = 0; i < count; ++i) scene.CreateObject("m", &root.transform()).AddComponent<Mover>();
  scene.Frame(1.0 / 60.0);  // everyone started
  for (auto _ : state) scene.Frame(1.0 / 60.0);
  state.counters["behaviours"] = count;
  state.counters["steps/frame"] =
      static_cast<double>(scene.time().fixedStepCount) / static_cast<double>(scene.time().frameCount);
}
BENCHMARK(BM_FrameLoop)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
