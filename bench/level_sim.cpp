// A whole level simulated headless with a crowd of 20: how many times faster than real time.
// Level 5 is a typical early level; 22 is the heaviest normal one (most elements, rows and traps).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "automation/bot/Bot.h"
#include "automation/bot/Pilot.h"
#include "automation/bot/Session.h"
#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "progression/LevelManager.h"

namespace {

using namespace vexa;
using Clock = std::chrono::steady_clock;

constexpr int kCrowd = 20;

std::unique_ptr<bot::Session> Level(int level, std::uint64_t seed) {
  GameOptions o;
  o.seed = seed;
  auto s = std::make_unique<bot::Session>(o);
  LevelManager& lm = *s->game().levelManager;
  lm.SetCurrentGameLevel(level);
  lm.SetHealthLevel(kCrowd);
  s->game().ResetScene();
  s->Frame();
  return s;
}

// Real seconds of play per second of computer time, as a counter; the level is played from the
// start to its end (a win or the last runner lost).
void Report(benchmark::State& state, double played, double wall, double levels, double won) {
  state.counters["x_realtime"] = wall > 0 ? played / wall : 0;
  state.counters["level_s"] = levels > 0 ? played / levels : 0;
  state.counters["won"] = levels > 0 ? won / levels : 0;
}

// Plays one level per iteration from the start to its end (a win or the last runner lost, or
// 500 real seconds), with the steering bot's thinking included when `steer` is set.
void PlayLevels(benchmark::State& state, int level, bool steer) {
  double played = 0, wall = 0, levels = 0, won = 0;
  std::uint64_t seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<bot::Session> s = Level(level, seed++);
    std::unique_ptr<bot::Bot> bot = steer ? bot::MakeBot("steer") : nullptr;
    std::unique_ptr<bot::Pilot> pilot = steer ? std::make_unique<bot::Pilot>(*s, *bot) : nullptr;
    GameManager& gm = s->game();
    state.ResumeTiming();
    const auto t0 = Clock::now();
    gm.Play();
    const double start = s->scene().clock().RealSeconds();
    while (gm.status == GameStatus::Playing && s->scene().clock().RealSeconds() - start < 500.0) {
      if (pilot) pilot->SteerFrame();
      s->Frame();
    }
    const auto t1 = Clock::now();
    played += s->scene().clock().RealSeconds() - start;
    wall += std::chrono::duration<double>(t1 - t0).count();
    levels += 1;
    won += gm.status == GameStatus::Win;
    state.PauseTiming();
    pilot.reset();
    s.reset();
    state.ResumeTiming();
  }
  Report(state, played, wall, levels, won);
}

// Hands off: the crowd runs down the middle and fires on its own.
void BM_Level5_Crowd20_HandsOff(benchmark::State& state) { PlayLevels(state, 5, false); }
BENCHMARK(BM_Level5_Crowd20_HandsOff)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The steering bot plays through the pointer.
void BM_Level5_Crowd20_SteerBot(benchmark::State& state) { PlayLevels(state, 5, true); }
BENCHMARK(BM_Level5_Crowd20_SteerBot)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_Level22_Crowd20_HandsOff(benchmark::State& state) { PlayLevels(state, 22, false); }
BENCHMARK(BM_Level22_Crowd20_HandsOff)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_Level22_Crowd20_SteerBot(benchmark::State& state) { PlayLevels(state, 22, true); }
BENCHMARK(BM_Level22_Crowd20_SteerBot)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
