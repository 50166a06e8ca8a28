#pragma once
// How the local ad network behaves: fill rate, load latency, failures and video length. Read from
// ads.json in the data folder and from "KEY=VALUE,..." on the command line; "off" means no network.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vx {

struct AdSettings {
  double fill = 1.0;            // share of loads that get an ad (0..1)
  double loadSeconds = 1.0;     // real seconds a load takes
  double failLoad = 0.0;        // share of loads that fail with a network error (0..1)
  double failShow = 0.0;        // share of shows that fail (0..1)
  double withholdReward = 0.0;  // share of watched rewarded videos that earn nothing (0..1)
  double videoSeconds = 5.0;    // real seconds before an ad can be closed; a rewarded video's length
  double loseClosed = 0.0;      // share of closes never reported (a misbehaving network, for tests)
  std::uint64_t seed = 1;

  // Applies "KEY=VALUE,..." over `base`. nullopt, with the reason in `error`, on an unknown key,
  // a value that is not a number or one out of range; nothing is half applied.
  static std::optional<AdSettings> Parse(const std::string& text, const AdSettings& base, std::string* error);
  // The same from a JSON object of key -> number (ads.json).
  static std::optional<AdSettings> ParseJson(const std::string& json, const AdSettings& base, std::string* error);
  // "off" (any case, surrounding spaces allowed): no ad network at all.
  static bool IsOff(const std::string& text);
  std::string ToString() const;

  // A run's settings: the defaults, then ads.json in `folder` when there is one, then `text` from
  // the command line. nullopt when `text` is "off" (`off` set) or something is wrong (`error` set).
  static std::optional<AdSettings> ForRun(const std::optional<std::filesystem::path>& folder, const std::string& text,
                                          bool* off, std::string* error);
};

}  // namespace vx
