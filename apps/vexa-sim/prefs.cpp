// vexa-sim prefs: shows the stored profile and changes one entry.
#include <charconv>
#include <cmath>
#include <iostream>
#include <memory>

#include "Commands.h"
#include "platform/storage/PrefStore.h"
#include "progression/LevelManager.h"

namespace vexa::sim {

namespace {
struct PrefsArgs {
  std::string dataDir;
  std::string set;
};

const char* KindName(vx::PrefKind k) {
  switch (k) {
    case vx::PrefKind::Int: return "int";
    case vx::PrefKind::Float: return "float";
    case vx::PrefKind::String: return "text";
  }
  return "?";
}

std::optional<std::int32_t> ParseInt(const std::string& s) {
  std::int32_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<float> ParseFloat(const std::string& s) {
  float v = 0.f;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc{} || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string FloatText(float f) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, r.ptr);
}

[[noreturn]] void Fail(const std::string& message, int code = 2) {
  std::cerr << "prefs: " << message << "\n";
  throw CLI::RuntimeError(code);
}

// The kind the game reads a key with, for the keys it keeps; an entry of another kind would read
// as zero (rc_ts=1 stored as an int gives a time scale of 0).
std::optional<vx::PrefKind> GameKind(const std::string& key) {
  for (const vexa::TuningValue& v : vexa::kTuningTable)
    if (key == v.prefKey) return v.isFloat ? vx::PrefKind::Float : vx::PrefKind::Int;
  for (const char* k : {"GemCount", "PurpleBoxCount", "CurrentGameLevel", "PowerLevel", "FireRateLevel",
                        "HealthLevel", "CostumeID", "givenGiftCount"})
    if (key == k) return vx::PrefKind::Int;
  // Booleans and date-times are kept as text.
  for (const char* k : {"lastGivenGiftDate", "giftCanvasOpened", "lastInterstitialShowTime", "adsDisabled",
                        "isRateShowned"})
    if (key == k) return vx::PrefKind::String;
  if (key.rfind("charCostumeStatus", 0) == 0) return vx::PrefKind::String;
  return std::nullopt;
}

// Sets the entry with the kind the game reads it with; any other key keeps its kind, and a new
// one takes the narrowest kind its text fits.
void SetEntry(vx::PrefStore& store, const std::string& key, const std::string& value) {
  std::optional<vx::PrefKind> kind = GameKind(key);
  if (!kind) kind = store.Kind(key);
  if (!kind) kind = ParseInt(value) ? vx::PrefKind::Int : ParseFloat(value) ? vx::PrefKind::Float : vx::PrefKind::String;
  switch (*kind) {
    case vx::PrefKind::Int: {
      const auto v = ParseInt(value);
      if (!v) Fail("\"" + key + "\" holds an int; \"" + value + "\" is not one");
      store.SetInt(key, *v);
      break;
    }
    case vx::PrefKind::Float: {
      const auto v = ParseFloat(value);
      if (!v) Fail("\"" + key + "\" holds a float; \"" + value + "\" is not one");
      store.SetFloat(key, *v);
      break;
    }
    case vx::PrefKind::String: store.SetString(key, value); break;
  }
}
}  // namespace

void RegisterPrefs(CLI::App& app) {
  auto args = std::make_shared<PrefsArgs>();
  CLI::App* cmd = app.add_subcommand("prefs", "Print the stored profile (every key with its kind and value)");
  cmd->add_option("--data-dir", args->dataDir, "Profile folder (default: the player's data folder)");
  cmd->add_option("--set", args->set, "Change one entry, KEY=VALUE, in the kind the game reads it with (other keys keep theirs); then save");
  cmd->callback([args] {
    const std::filesystem::path folder =
        args->dataDir.empty() ? vx::PrefStore::DefaultFolder() : std::filesystem::path(args->dataDir);
    if (std::filesystem::exists(folder) && !std::filesystem::is_directory(folder))
      Fail(folder.string() + " is not a folder");
    vx::PrefStore store(folder);
    if (!args->set.empty()) {
      const auto eq = args->set.find('=');
      if (eq == std::string::npos || eq == 0) Fail("--set needs KEY=VALUE, got \"" + args->set + "\"");
      SetEntry(store, args->set.substr(0, eq), args->set.substr(eq + 1));
      if (!store.Save()) Fail("could not save " + store.filePath().string(), 1);
    }
    std::cout << "# " << store.filePath().string() << "\n";
    for (const std::string& key : store.Keys()) {
      const vx::PrefKind kind = *store.Kind(key);
      std::cout << key << "\t" << KindName(kind) << "\t";
      switch (kind) {
        case vx::PrefKind::Int: std::cout << store.GetInt(key); break;
        case vx::PrefKind::Float: std::cout << FloatText(store.GetFloat(key)); break;
        case vx::PrefKind::String: std::cout << store.GetString(key); break;
      }
      std::cout << "\n";
    }
  });
}

}  // namespace vexa::sim
