// Synthesising the music loop: paid once, on the first frame that can be heard (in the browser,
// the frame after the first touch).
#include <benchmark/benchmark.h>

#include "assets/sound/MusicTrack.h"

namespace {

void BM_SynthesiseMusicTrack(benchmark::State& state) {
  std::size_t samples = 0;
  for (auto _ : state) {
    vx::SoundClip track = vexa::assets::MakeMusicTrack();
    samples = track.samples.size();
    benchmark::DoNotOptimize(track.samples.data());
  }
  state.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK(BM_SynthesiseMusicTrack)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
