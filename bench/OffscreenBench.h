#pragma once
// The offscreen GL target the drawing benchmarks time, or null with the benchmark skipped when
// there is none here.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/backends/offscreen/OffscreenContext.h"

namespace vexa::bench {

inline std::unique_ptr<vx::OffscreenContext> OffscreenTarget(benchmark::State& state, int width, int height,
                                                             const vx::RendererOptions& options) {
  std::string why;
  auto ctx = vx::OffscreenContext::Create(width, height, options, &why);
  if (!ctx) state.SkipWithError(("no offscreen GL: " + why).c_str());
  return ctx;
}

}  // namespace vexa::bench
