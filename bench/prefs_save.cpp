// Saving a profile the size of the game's (about 40 entries) with the full careful write:
// temporary file, flush, rename, folder flush. Also the load at start-up.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/storage/PrefStore.h"

namespace {

namespace fs = std::filesystem;

// Writes 41 distinct keys: 21 ints, 5 floats and 15 strings. The counter `n` runs on from the
// first loop to the second, so the ints are 100 to 120 and the floats about 1.16 to 1.20.
void FillLikeTheGame(vx::PrefStore& s) {
  const char* ints[] = {"GemCount",    "PurpleBoxCount", "CurrentGameLevel", "PowerLevel", "FireRateLevel",
                        "HealthLevel", "rc_fel",         "rc_bmzc2l",        "rc_bmyc3l",  "rc_bwoel",
                        "rc_binwoel",  "rc_srp",         "rc_fal",           "rc_lm",      "rc_msc",
                        "rc_af",       "rc_rle",         "rc_ftl",           "rc_fcl",     "givenGiftCount",
                        "CostumeID"};
  int n = 0;
  for (const char* k : ints) s.SetInt(k, 100 + n++);
  for (const char* k : {"rc_ts", "rc_er", "rc_sh", "rc_bpir", "rc_bprbpc"})
    s.SetFloat(k, 0.95f + 0.01f * n++);
  s.SetString("lastGivenGiftDate", "2026-01-01 10:00:00");
  s.SetString("lastInterstitialShowTime", "2026-01-01 10:05:00");
  for (const char* k : {"giftCanvasOpened", "adsDisabled", "isRateShowned"}) s.SetString(k, "False");
  for (int i = 1; i <= 10; ++i) s.SetString("charCostumeStatus" + std::to_string(i), "True");
}

// A temporary folder that lives as long as this object. Declare it before any store that uses it,
// so that the store is destroyed first.
struct Folder {
  fs::path path;
  Folder() {
    std::string t = (fs::temp_directory_path() / "vexa-bench-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's writable buffer.
    if (::mkdtemp(t.data())) path = t;
  }
  ~Folder() {
    // With an error code, a failed removal is not thrown out of the destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

void BM_PrefsSave(benchmark::State& state) {
  Folder dir;
  vx::PrefStore store(dir.path);
  FillLikeTheGame(store);
  int gems = 0;
  for (auto _ : state) {
    // The value differs on every pass, and the key already exists, so the profile stays at 41
    // entries.
    store.SetInt("GemCount", ++gems);  // one change, as after a reward
    if (!store.Save()) state.SkipWithError("save failed");
  }
  state.counters["entries"] = static_cast<double>(store.Keys().size());
}
BENCHMARK(BM_PrefsSave)->Unit(benchmark::kMicrosecond);

void BM_PrefsLoad(benchmark::State& state) {
  Folder dir;
  {
    // The inner scope ends the writing store before the timed loads begin.
    vx::PrefStore store(dir.path);
    FillLikeTheGame(store);
    store.Save();
  }
  for (auto _ : state) {
    // A new store on each pass keeps values held by an earlier one out of the measurement.
    vx::PrefStore store(dir.path);
    benchmark::DoNotOptimize(store.GetInt("GemCount"));
  }
}
BENCHMARK(BM_PrefsLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
