// A remote configuration as a server or a man in the middle may send it, taken over by a running
// game: nothing crashes and every tuning value reads within its playable range afterwards.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "assets/GameApp.h"
#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/services/Analytics.h"
#include "progression/LevelManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One game for the whole run: a new one per input would be all the fuzzer measures.
  static vexa::GameApp* app = [] {
    vx::SetLogSink([](std::string_view) {});
    return new vexa::GameApp();
  }();
  const auto config = vx::Analytics::ParseRemoteConfig(std::string(reinterpret_cast<const char*>(data), size));
  if (!config) return 0;
  app->analytics().SetRemoteConfig(*config);
  app->Frame();
  const vexa::LevelManager& lm = *app->game().levelManager;
#define VEXA_FUZZ_CHECK(name, ...) \
  if (!vexa::TuningOf(vexa::Tuning::name).InRange(static_cast<double>(lm.name()))) std::abort();
  VEXA_TUNING_VALUES(VEXA_FUZZ_CHECK)
#undef VEXA_FUZZ_CHECK
  const float ts = app->scene().time().timeScale;
  if (!(ts >= 0.25f && ts <= 4.f)) std::abort();
  return 0;
}
