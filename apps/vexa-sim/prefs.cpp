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

// The switch covers the three kinds without a default, so "?" comes back only for a value outside
// them.
const char* KindName(vx::PrefKind k) {
  switch (k) {
    case vx::PrefKind::Int: return "int";
    case vx::PrefKind::Float: return "float";
    case vx::PrefKind::String: return "text";
  }
  return "?";
}

// from_chars skips no leading spaces and takes no plus sign, and the end-pointer test refuses
// leftovers. "12" gives 12; "12x" stops at the x and gives nothing, and so does 3000000000, which
// is out of range for 32 bits.
std::optional<std::int32_t> ParseInt(const std::string& s) {
  std::int32_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<float> ParseFloat(const std::string& s) {
  float v = 0.f;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars also reads "inf" and "nan" as floats, so the isfinite test is what keeps them out
  // of the profile.
  if (s.empty() || r.ec != std::errc{} || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Without a precision, to_chars writes the shortest text that reads back as the same float, so
// 0.1f prints as 0.1 and can be handed to --set unchanged. It adds no terminating null, hence the
// string is built up to r.ptr.
std::string FloatText(float f) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, r.ptr);
}

// Code 2, the default, stands for bad arguments; callers pass 1 when the stored file is the
// trouble. Since it never returns, code after a failed check can rely on the value being there.
[[noreturn]] void Fail(const std::string& message, int code = 2) { cli::Fail("prefs", message, code); }

constexpr const char* kIntKeys[] = {"GemCount",   "PurpleBoxCount", "CurrentGameLevel", "PowerLevel",
                                    "FireRateLevel", "HealthLevel", "CostumeID",        "givenGiftCount"};
// Booleans and date-times are kept as text.
constexpr const char* kTextKeys[] = {"lastGivenGiftDate", "giftCanvasOpened", "lastInterstitialShowTime",
                                     "adsDisabled", "isRateShowned"};
constexpr const char* kCostumePrefix = "charCostumeStatus";

// The kind the game reads a key with, for the keys it keeps; an entry of another kind would read
// as zero (rc_ts=1 stored as an int gives a time scale of 0).
std::optional<vx::PrefKind> GameKind(const std::string& key) {
  for (const vexa::TuningValue& v : vexa::kTuningTable)
    if (key == v.prefKey) return v.isFloat ? vx::PrefKind::Float : vx::PrefKind::Int;
  for (const char* k : kIntKeys)
    if (key == k) return vx::PrefKind::Int;
  for (const char* k : kTextKeys)
    if (key == k) return vx::PrefKind::String;
  // rfind limited to position 0 can match only at the start, which makes this a prefix test:
  // charCostumeStatus3 is kept as text.
  if (key.rfind(kCostumePrefix, 0) == 0) return vx::PrefKind::String;
  return std::nullopt;
}

// Built from the same tables GameKind searches, so a key added to one of them is both accepted and
// listed. Each key brings its own leading space, so the result can follow a colon directly.
std::string GameKeys() {
  std::string s;
  for (const vexa::TuningValue& v : vexa::kTuningTable) s += std::string(" ") + v.prefKey;
  for (const char* k : kIntKeys) s += std::string(" ") + k;
  for (const char* k : kTextKeys) s += std::string(" ") + k;
  return s + " " + kCostumePrefix + "<N>";
}

// A KEY=VALUE change, checked against the kind the game reads the key with. A key the game does
// not read would only be a typo that changes nothing.
struct Change {
  std::string key;
  vx::PrefKind kind = vx::PrefKind::String;
  std::int32_t i = 0;
  float f = 0.f;
  // Holds the raw value for every kind, for use in error messages; Apply stores it only for a
  // String entry and takes i or f otherwise.
  std::string text;
};

Change ParseChange(const std::string& set) {
  // Only the first '=' splits, so a text value may contain more of them: "lastGivenGiftDate=a=b"
  // stores "a=b". A missing '=' or an empty key is refused.
  const auto eq = set.find('=');
  if (eq == std::string::npos || eq == 0) Fail("--set needs KEY=VALUE, got \"" + set + "\"");
  Change c;
  c.key = set.substr(0, eq);
  c.text = set.substr(eq + 1);
  const std::optional<vx::PrefKind> kind = GameKind(c.key);
  if (!kind) Fail("the game keeps no entry \"" + c.key + "\"; its keys:" + GameKeys());
  c.kind = *kind;
  if (c.kind == vx::PrefKind::Int) {
    const auto v = ParseInt(c.text);
    if (!v) Fail("\"" + c.key + "\" holds an int; \"" + c.text + "\" is not one");
    c.i = *v;
  } else if (c.kind == vx::PrefKind::Float) {
    const auto v = ParseFloat(c.text);
    if (!v) Fail("\"" + c.key + "\" holds a float; \"" + c.text + "\" is not one");
    c.f = *v;
  }
  return c;
}

// Writes to the store in memory only; the caller has to call Save afterwards. The change is taken
// by value so that its text can be moved on.
void Apply(vx::PrefStore& store, Change c) {
  switch (c.kind) {
    case vx::PrefKind::Int: store.SetInt(c.key, c.i); break;
    case vx::PrefKind::Float: store.SetFloat(c.key, c.f); break;
    case vx::PrefKind::String: store.SetString(c.key, std::move(c.text)); break;
  }
}
}  // namespace

void RegisterPrefs(CLI::App& app) {
  // The options write into this object and the callback reads it after RegisterPrefs has returned,
  // so the callback's shared pointer keeps it alive.
  auto args = std::make_shared<PrefsArgs>();
  CLI::App* cmd = app.add_subcommand("prefs", "Print the stored profile (every key with its kind and value)");
  cmd->add_option("--data-dir", args->dataDir, "Profile folder, which must exist (default: the player's data folder)")
      ->check(cli::ExistingFolder());
  cmd->add_option("--set", args->set, "Change one of the game's entries, KEY=VALUE, in the kind the game reads it with; then save");
  cmd->callback([args] {
    const std::filesystem::path folder =
        args->dataDir.empty() ? vx::PrefStore::DefaultFolder() : std::filesystem::path(args->dataDir);
    // The option's check covers only a folder given with --data-dir. The default folder may not
    // exist yet, which passes here, but a plain file in its place is refused.
    if (std::filesystem::exists(folder) && !std::filesystem::is_directory(folder))
      Fail(folder.string() + " is not a folder");
    // A bad change is refused before the store touches anything.
    std::optional<Change> change;
    if (!args->set.empty()) change = ParseChange(args->set);
    // Looking changes nothing: a damaged file stays where it is for the game to set aside.
    vx::PrefStoreOptions options;
    options.readOnly = args->set.empty();
    vx::PrefStore store(folder, options);
    // Tested before Apply and Save, so a file in a newer format is not rewritten by --set either.
    if (store.newerFormat())
      Fail(store.filePath().string() + " has format " + std::to_string(*store.newerFormat()) +
               ", from a newer version of the game; this one neither shows nor changes it",
           1);
    if (options.readOnly && !store.damagedReason().empty())
      Fail(store.filePath().string() + " is damaged (" + store.damagedReason() +
               "); the game sets it aside and starts from defaults when it next starts",
           1);
    // The change is made before the listing below, which therefore shows the new value.
    if (change) {
      Apply(store, std::move(*change));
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
