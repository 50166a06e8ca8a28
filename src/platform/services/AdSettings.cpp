/*
 * Turns text into ad settings, either from a comma-separated list or from a JSON object. Both
 * routes pass each number through Apply, so a key has the same name and range in either form.
 * ForRun stacks the sources, and each parse works on a copy of the result so far, which is dropped
 * on the first error. Failures come back as an empty optional, with the reason written through
 * Fail.
 */
#include "platform/services/AdSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/FloatText.h"
#include "platform/storage/BoundedJson.h"
#include "platform/storage/DataFile.h"

namespace vx {

namespace {

// The lambda takes unsigned char because isspace is undefined for negative char values. In the
// second erase, base() points just past the last non-space character; a string of spaces is
// already empty by then.
std::string Trim(std::string s) {
  auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), space));
  s.erase(std::find_if_not(s.rbegin(), s.rend(), space).base(), s.end());
  return s;
}

// Returns false so that a caller can report and return in one statement. A null `error` just drops
// the reason.
bool Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// Sets one key; false (with the reason) when the key or value is not acceptable.
bool Apply(AdSettings& s, const std::string& key, double v, std::string* error) {
  // This has to come before the range checks: NaN compares false with both bounds and would pass
  // them.
  if (!std::isfinite(v)) return Fail(error, key + " must be a finite number");
  auto share = [&](double& field) {
    if (v < 0.0 || v > 1.0) return Fail(error, key + " is a share from 0 to 1");
    field = v;
    return true;
  };
  auto seconds = [&](double& field) {
    if (v < 0.0 || v > 3600.0) return Fail(error, key + " is seconds from 0 to 3600");
    field = v;
    return true;
  };
  if (key == "fill") return share(s.fill);
  if (key == "failLoad") return share(s.failLoad);
  if (key == "failShow") return share(s.failShow);
  if (key == "withholdReward") return share(s.withholdReward);
  if (key == "loseClosed") return share(s.loseClosed);
  if (key == "loadSeconds") return seconds(s.loadSeconds);
  if (key == "videoSeconds") return seconds(s.videoSeconds);
  if (key == "seed") {
    // The upper bound is 2^53, up to which a double holds every whole number exactly, so the cast
    // below loses nothing. 1.5 fails the floor test.
    if (v < 0.0 || v > 9007199254740992.0 || v != std::floor(v))
      return Fail(error, "seed is a whole number from 0");
    s.seed = static_cast<std::uint64_t>(v);
    return true;
  }
  return Fail(
      error,
      "unknown key \"" + key +
          "\" (keys: fill, loadSeconds, failLoad, failShow, withholdReward, videoSeconds, seed, loseClosed)");
}

}  // namespace

// Only the whole text counts: " OFF " matches, but "off,seed=3" does not, and Parse then refuses
// its first item for lacking an equals sign.
bool AdSettings::IsOff(const std::string& text) {
  std::string t = Trim(text);
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
  return t == "off";
}

std::optional<AdSettings> AdSettings::Parse(const std::string& text, const AdSettings& base,
                                            std::string* error) {
  AdSettings s = base;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    item = Trim(item);
    // Empty items are skipped, so "fill=0.5,,seed=3," sets two keys and an empty text returns
    // `base` unchanged. If a key is repeated, the last one wins.
    if (item.empty()) continue;
    const auto eq = item.find('=');
    if (eq == std::string::npos) {
      Fail(error, "\"" + item + "\" is not KEY=VALUE");
      return std::nullopt;
    }
    const std::string key = Trim(item.substr(0, eq));
    const std::string value = Trim(item.substr(eq + 1));
    double v = 0.0;
    const auto read = FromChars(value.data(), value.data() + value.size(), v);
    // The number must use up the whole value: "5s" reads as 5 but stops before the "s", so it is
    // refused.
    if (value.empty() || read.ec != std::errc{} || read.ptr != value.data() + value.size()) {
      Fail(error, key + "=" + value + ": the value is not a number");
      return std::nullopt;
    }
    if (!Apply(s, key, v, error)) return std::nullopt;
  }
  return s;
}

std::optional<AdSettings> AdSettings::ParseJson(const std::string& text, const AdSettings& base,
                                                std::string* error) {
  std::string why;
  const auto parsed = ParseBoundedJson(text, kSettingsMaxBytes, &why);
  if (!parsed) {
    Fail(error, "not valid JSON: " + why);
    return std::nullopt;
  }
  const nlohmann::json& j = *parsed;
  if (!j.is_object()) {
    Fail(error, "not a JSON object of key -> number");
    return std::nullopt;
  }
  AdSettings s = base;
  for (auto it = j.begin(); it != j.end(); ++it) {
    // JSON true and false are not numbers here, nor is a quoted "0.5".
    if (!it.value().is_number()) {
      Fail(error, "\"" + it.key() + "\" must be a number");
      return std::nullopt;
    }
    if (!Apply(s, it.key(), it.value().get<double>(), error)) return std::nullopt;
  }
  return s;
}

std::optional<AdSettings> AdSettings::ForRun(const std::optional<std::filesystem::path>& folder,
                                             const std::string& text, bool* off, std::string* error) {
  if (off) *off = false;
  // Tested before the file is read, so a bad ads.json cannot get in the way of turning ads off.
  // `off` is what tells this empty result from an error.
  if (IsOff(text)) {
    if (off) *off = true;
    return std::nullopt;
  }
  AdSettings s;
  if (folder) {
    const DataFileRead file = ReadDataFile(*PrefFileSystem::Posix(), *folder / "ads.json", kSettingsMaxBytes);
    if (file.status == DataFileRead::Status::Refused) {
      Fail(error, "ads.json: " + file.problem);
      return std::nullopt;
    }
    if (file.ok()) {
      std::string why;
      auto fromFile = ParseJson(file.text, s, &why);
      if (!fromFile) {
        Fail(error, "ads.json: " + why);
        return std::nullopt;
      }
      s = *fromFile;
    }
  }
  std::string why;
  // The file's result is the base here. With fill 0.5 and seed 7 in ads.json, "seed=3" gives fill
  // 0.5 and seed 3.
  auto fromFlag = Parse(text, s, &why);
  if (!fromFlag) {
    Fail(error, "--ads: " + why);
    return std::nullopt;
  }
  return fromFlag;
}

std::string AdSettings::ToString() const {
  std::ostringstream o;
  o << "fill=" << fill << ",loadSeconds=" << loadSeconds << ",failLoad=" << failLoad
    << ",failShow=" << failShow << ",withholdReward=" << withholdReward << ",videoSeconds=" << videoSeconds
    << ",seed=" << seed;
  // Left out at zero, which is also its default. The doubles print with the stream's six
  // significant digits, so 0.1234567 comes out as 0.123457.
  if (loseClosed > 0.0) o << ",loseClosed=" << loseClosed;
  return o.str();
}

}  // namespace vx
