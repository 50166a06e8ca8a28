#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/AdSettings.h"
#include "platform/services/ReviewService.h"

namespace vexa::app {

struct Options {
  std::optional<std::filesystem::path> dataDir;
  std::uint64_t seed = 1;
  bool fresh = false;
  int width = 540, height = 960;
  std::string screenshot;
  double at = 0.0;
  bool autoplay = false;
  bool refuseOffers = false;  // the bot leaves the tripled-gems offer alone
  int level = 0;  // 0: the stored level
  std::string demoDir;
  int demoLevels = 3;
  // With --screenshot: automation commands run in order before the --at wait, each in the short
  // spelling of automation/ScriptSteps.h or as the protocol's JSON.
  std::vector<std::string> steps;
  // Window mode: one line on stdout per change of game state and of the pressable buttons,
  // with their centres in window coordinates (origin top-left), for scripted tests.
  bool trace = false;
  // The local ad network's settings; none: no network (--ads off).
  std::optional<vx::AdSettings> ads = vx::AdSettings{};
  std::optional<vx::ReviewAnswer> review;
  // The language of this run; none: the profile's, else (in a window) the desktop's.
  std::optional<std::string> language;
  // The 3D pass's render scale (vx::RendererOptions::renderScale); none: chosen by the mode, by
  // pixel count in a window and 1 for pictures, so they stay as sharp as the tests compare them.
  std::optional<float> renderScale;
};

int RunWindow(const Options& o);
int RunScreenshot(const Options& o);
int RunDemo(const Options& o);

}  // namespace vexa::app
