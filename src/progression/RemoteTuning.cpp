// The remotely tunable values of LevelManager and the handler that takes over remote updates.
#include <charconv>
#include <cmath>
#include <cctype>

#include "game/DataManager.h"
#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/services/Services.h"
#include "progression/LevelManager.h"

namespace vexa {

namespace {
enum Index : std::size_t {
  kFel, kBmzc2l, kBmyc3l, kBwoel, kBinwoel, kTs, kEr, kSh, kSrp, kFal, kLm, kBpir, kEbprbpc, kMsc, kAf, kRle,
  kFtl, kFcl
};

std::string FloatText(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
}  // namespace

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
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc{} || r.ptr != t.data() + t.size()) return fail("not a number");
  if (!std::isfinite(v)) return fail("not a finite number");
  return v;
}

int LevelManager::Int(const TuningValue& v) const {
  return data().GetInt(v.prefKey, static_cast<int>(v.defaultValue));
}
float LevelManager::Float(const TuningValue& v) const { return data().GetFloat(v.prefKey, v.defaultValue); }

int LevelManager::rc_fel() const { return Int(Tuning(kFel)); }
int LevelManager::rc_bmzc2l() const { return Int(Tuning(kBmzc2l)); }
int LevelManager::rc_bmyc3l() const { return Int(Tuning(kBmyc3l)); }
int LevelManager::rc_bwoel() const { return Int(Tuning(kBwoel)); }
int LevelManager::rc_binwoel() const { return Int(Tuning(kBinwoel)); }
float LevelManager::rc_ts() const { return Float(Tuning(kTs)); }
float LevelManager::rc_er() const { return Float(Tuning(kEr)); }
float LevelManager::rc_sh() const { return Float(Tuning(kSh)); }
int LevelManager::rc_srp() const { return Int(Tuning(kSrp)); }
int LevelManager::rc_fal() const { return Int(Tuning(kFal)); }
int LevelManager::rc_lm() const { return Int(Tuning(kLm)); }
float LevelManager::rc_bpir() const { return Float(Tuning(kBpir)); }
float LevelManager::rc_ebprbpc() const { return Float(Tuning(kEbprbpc)); }
int LevelManager::rc_msc() const { return Int(Tuning(kMsc)); }
int LevelManager::rc_af() const { return Int(Tuning(kAf)); }
int LevelManager::rc_rle() const { return Int(Tuning(kRle)); }
int LevelManager::rc_ftl() const { return Int(Tuning(kFtl)); }
int LevelManager::rc_fcl() const { return Int(Tuning(kFcl)); }

std::string LevelManager::TuningText(const TuningValue& v) const {
  return v.isFloat ? FloatText(Float(v)) : std::to_string(Int(v));
}

void LevelManager::Init() {
  GameManager* gm = GameManager::Current;
  if (!gm || !gm->services || !gm->services->analytics) return;
  gm->services->analytics->SubscribeRemoteConfigUpdated([this] { MyOnRemoteConfigsUpdateFunction(); });
}

void LevelManager::MyOnRemoteConfigsUpdateFunction() {
  GameManager& gm = *GameManager::Current;
  vx::Analytics* analytics = gm.services ? gm.services->analytics.get() : nullptr;
  vx::Log("RemoteConfigs Starting!");
  gm.debug = "RemoteConfigs Starting!";
  for (const TuningValue& v : TuningTable()) {
    const std::string text = analytics ? analytics->GetRemoteValueAsText(v.remoteKey, "-") : "-";
    if (text == "-") continue;
    std::string why;
    const auto number = ParseDecimal(text, &why);
    if (!number) {
      // A malformed value ends this update; what was taken over so far stays.
      vx::LogWarning(std::string("RemoteConfigs: ") + v.remoteKey + " = \"" + text + "\": " + why);
      return;
    }
    if (v.isFloat) {
      const float f = static_cast<float>(*number);
      if (std::string_view(v.property) == "rc_ts" && !IsUsableTimeScale(f)) {
        // 0 would freeze the game and a huge scale wreck it, now and at every later start.
        vx::LogWarning("RemoteConfigs: rc_ts = \"" + text + "\" ignored: the time scale must be above 0 and at most 100");
        continue;
      }
      data().SetFloat(v.prefKey, f);
      if (std::string_view(v.property) == "rc_ts") scene().time().timeScale = rc_ts();
    } else {
      const double t = std::trunc(*number);
      if (t < -2147483648.0 || t > 2147483647.0) {
        vx::LogWarning(std::string("RemoteConfigs: ") + v.remoteKey + " = \"" + text +
                "\": value was either too large or too small for an int");
        return;
      }
      data().SetInt(v.prefKey, static_cast<int>(t));
    }
    rcTestString += TuningText(v) + "+";
  }
  gm.debug = "RemoteConfigs DONE!";
  vx::Log("RemoteConfigs DONE!");
}

}  // namespace vexa
