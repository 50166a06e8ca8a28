#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backends/desktop/DesktopWindow.h"
#include "platform/render/gl/GlRenderer.h"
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
  // --replay FILE: watch a recorded attempt (in the window, or as pictures with screenshotEvery).
  std::string replay;
  bool force = false;           // a replay of another game version
  double screenshotEvery = 0;   // game seconds between pictures; 0: the window
  std::string outDir;
  // The 3D pass's render scale (vx::RendererOptions::renderScale); none: chosen by the mode, by
  // pixel count in a window and 1 for pictures, so they stay as sharp as the tests compare them.
  std::optional<float> renderScale;
};

// A window with the renderer started in it; the renderer goes first, while its context stands.
struct GameWindow {
  explicit GameWindow(const vx::RendererOptions& ro) : renderer(ro) {}
  std::unique_ptr<vx::DesktopWindow> window;
  vx::GlRenderer renderer;
};
// Null, with the reason on stderr, when either cannot start.
std::unique_ptr<GameWindow> OpenWindow(int width, int height, const vx::RendererOptions& ro);
// Pictures keep the 3D view at full resolution unless asked: tests compare them pixel by pixel.
vx::RendererOptions PictureOptions(const Options& o);
int RunWindow(const Options& o);
int RunScreenshot(const Options& o);
int RunDemo(const Options& o);
int RunReplayWindow(const Options& o);
int RunReplayPictures(const Options& o);

}  // namespace vexa::app
