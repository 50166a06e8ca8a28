// The local ad network's cost to the frame loop: the pump every frame with nothing due, and one
// event's round trip (a load's result raised on the network's thread, its handler's work posted
// to the main-thread queue and run there).
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/MainThreadQueue.h"
#include "platform/services/AdNetwork.h"

namespace {

void BM_AdNetworkPumpNothingDue(benchmark::State& state) {
  auto clock = std::make_shared<vx::VirtualClock>();
  vx::AdNetwork net(clock, vx::AdSettings{});
  net.rewardedVideo().Load("unit");  // pending, due in a second that never comes
  for (auto _ : state) {
    clock->Advance(1e-9);
    net.Pump();
  }
}
BENCHMARK(BM_AdNetworkPumpNothingDue);

void BM_AdNetworkEventRoundTrip(benchmark::State& state) {
  auto clock = std::make_shared<vx::VirtualClock>();
  vx::AdSettings s;
  s.loadSeconds = 0.0;
  vx::AdNetwork net(clock, s);
  vx::MainThreadQueue main;
  int handled = 0;
  vx::Ad& video = net.rewardedVideo();
  video.OnAdLoaded.Subscribe("bench", [&] { main.Post([&] { ++handled; }); });
  for (auto _ : state) {
    video.Load("unit");
    net.Pump();
    main.Drain();
  }
  if (handled != static_cast<int>(state.iterations())) state.SkipWithError("an event went missing");
}
BENCHMARK(BM_AdNetworkEventRoundTrip);

}  // namespace
