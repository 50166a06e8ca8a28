// The remotely tunable values of LevelManager and the handler that takes over remote updates.
#include <cctype>
#include <charconv>
#include <cmath>

#include "game/DataManager.h"
#include "game/GameManager.h"
#include "platform/core/FloatText.h"
#include "platform/core/Log.h"
#include "platform/services/Services.h"
#include "progression/LevelManager.h"

namespace vexa {

namespace {
std::string RangeText(const TuningValue& v) { return vx::ToText(v.lowest) + ".." + vx::ToText(v.highest); }

// Remote text goes into the log as it came, minus bytes that would garble a terminal.
std::string Printable(std::string_view text) {
  // The limit counts bytes of the input, and the dots come on top, so the result is at most 43
  // characters.
  constexpr std::size_t kMax = 40;
  std::string out;
  for (unsigned char c : text.substr(0, kMax)) out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
  if (text.size() > kMax) out += "...";
  return out;
}
}  // namespace

// Surrounding blanks and a leading plus are dropped first. `why` is written only on failure, so
// callers must look at the result before using it.
std::optional<double> ParseDecimal(std::string_view t, std::string* why) {
  auto fail = [&](const char* reason) -> std::optional<double> {
    if (why) *why = reason;
    return std::nullopt;
  };
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return fail("empty text");
  double v = 0.0;
  const auto r = vx::FromChars(t.data(), t.data() + t.size(), v);
  // The parser must have used up the whole text; otherwise "12abc" would pass as 12.
  if (r.ec != std::errc{} || r.ptr != t.data() + t.size()) return fail("not a number");
  if (!std::isfinite(v)) return fail("not a finite number");
  return v;
}

float LevelManager::Valid(const TuningValue& v) const {
  const DataManager& d = data();
  // A missing key is the normal state before a value is first stored, so it gives the default
  // without a warning.
  if (!d.HasKey(v.prefKey)) return v.defaultValue;
  // A value of the other kind reads as 0, which then has to pass the range like any other.
  const double stored = v.isFloat ? static_cast<double>(d.GetFloat(v.prefKey)) : d.GetInt(v.prefKey);
  // Int values pass through float as well. Their widest range is ±100000, well inside the whole
  // numbers a float holds exactly, so nothing is lost.
  if (v.InRange(stored)) return static_cast<float>(stored);
  if (d.FirstWarning(v.prefKey))
    vx::LogWarning(std::string("Tuning: stored ") + v.prefKey + " = " + vx::ToText(stored) + " is outside " +
                   RangeText(v) + "; using the default " + vx::ToText(v.defaultValue));
  return v.defaultValue;
}

// Generates one accessor per table row, so a new row needs no code here.
#define VEXA_TUNING_ACCESSOR(name, remote, stored, kind, ...) \
  kind LevelManager::name() const { return static_cast<kind>(Valid(TuningOf(Tuning::name))); }
VEXA_TUNING_VALUES(VEXA_TUNING_ACCESSOR)
#undef VEXA_TUNING_ACCESSOR

std::string LevelManager::TuningText(const TuningValue& v) const {
  return v.isFloat ? vx::ToText(Valid(v)) : std::to_string(static_cast<int>(Valid(v)));
}

void LevelManager::Init() {
  GameManager* gm = GameManager::Current;
  // Without an analytics service nothing is subscribed, and stored or default values stay in use.
  if (!gm || !gm->services || !gm->services->analytics) return;
  // The callback holds `this`, so it may run only while this manager exists.
  gm->services->analytics->SubscribeRemoteConfigUpdated([this] { MyOnRemoteConfigsUpdateFunction(); });
}

void LevelManager::MyOnRemoteConfigsUpdateFunction() {
  GameManager& gm = *GameManager::Current;
  vx::Analytics* analytics = gm.services ? gm.services->analytics.get() : nullptr;
  vx::Log("RemoteConfigs Starting!");
  gm.debug = "RemoteConfigs Starting!";
  for (const TuningValue& v : kTuningTable) {
    // "-" marks a key that was not sent. Without analytics every key reads that way and the loop
    // changes nothing.
    const std::string text = analytics ? analytics->GetRemoteValueAsText(v.remoteKey, "-") : "-";
    if (text == "-") continue;
    std::string why;
    const auto number = ParseDecimal(text, &why);
    if (!number) {
      // A malformed value ends this update; what was taken over so far stays.
      vx::LogWarning(std::string("RemoteConfigs: ") + v.remoteKey + " = \"" + Printable(text) + "\": " + why);
      return;
    }
    // The fraction goes before the range test: "30.9" for rc_msc becomes 30 and is accepted.
    const double value = v.isFloat ? *number : std::trunc(*number);
    // A number too large for an int ends the whole update, whereas one merely outside its playable
    // range below skips that key alone.
    if (!v.isFloat && (value < -2147483648.0 || value > 2147483647.0)) {
      vx::LogWarning(std::string("RemoteConfigs: ") + v.remoteKey + " = \"" + Printable(text) +
                     "\": value was either too large or too small for an int");
      return;
    }
    if (!v.InRange(value)) {
      // Out of its playable range: as if the value had not been sent; the stored one stays.
      vx::LogWarning(std::string("RemoteConfigs: ") + v.remoteKey + " = \"" + Printable(text) +
                     "\" ignored: outside " + RangeText(v));
      continue;
    }
    if (v.isFloat) {
      data().SetFloat(v.prefKey, static_cast<float>(value));
      // The accessors pick up new values on their next call, but the time scale was copied into
      // the scene and must be set again. Comparing addresses works because TuningOf returns a
      // reference into the same table.
      if (&v == &TuningOf(Tuning::rc_ts)) scene().time().timeScale = rc_ts();
    } else {
      data().SetInt(v.prefKey, static_cast<int>(value));
    }
    // Runs after the store write, so the text shows the value as read back: 10 and then 1.5 append
    // "10+1.5+".
    rcTestString += TuningText(v) + "+";
  }
  gm.debug = "RemoteConfigs DONE!";
  vx::Log("RemoteConfigs DONE!");
}

}  // namespace vexa
