// vexa --replay FILE: a recorded attempt watched in the window (pause, step, speed) or written as
// a picture every few game seconds.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include "Modes.h"
#include "PictureTaker.h"
#include "TextFaces.h"
#include "View.h"
#include "assets/screens/ScreenKit.h"
#include "automation/replay/Playback.h"
#include "automation/replay/ReplayGzip.h"
#include "platform/backends/desktop/DesktopWindow.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widget.h"

namespace vexa::app {
namespace {

namespace fs = std::filesystem;

// The replay, or nullopt with the reason on stderr.
std::optional<replay::Replay> Load(const Options& o) {
  replay::ReadResult read = replay::Read(o.replay, o.force);
  if (!read.replay) {
    std::fprintf(stderr, "vexa: %s: %s\n", o.replay.c_str(), read.error.c_str());
    return std::nullopt;
  }
  // Reached only when the file was accepted; a differing version draws a warning and playback goes
  // ahead.
  if (!read.otherVersion.empty())
    std::fprintf(stderr, "vexa: warning: %s was recorded by Vexa %s, this is Vexa %s: it may diverge\n",
                 o.replay.c_str(), read.otherVersion.c_str(), replay::GameVersion().c_str());
  return std::move(read.replay);
}

// The header's screen shape at the asked height, so the recorded pixels keep their place.
std::pair<int, int> ShapeFor(const replay::Header& h, int height) {
  // A recording made at 1080x1920 and asked for at height 960 gives 960 * 1080 / 1920 = 540 wide.
  // The floor of 1 keeps an extremely narrow shape from ending with no width.
  const int width = std::max(1, static_cast<int>(std::lround(height * h.screenWidth / h.screenHeight)));
  return {width, height};
}

// The line over the game: where the replay stands and how it runs.
class ReplayBar {
 public:
  // The bar is built into the game's own canvas, so the ordinary frame drawing shows it in the
  // window and in saved pictures alike.
  explicit ReplayBar(GameApp& app) {
    namespace ui = assets::screens;
    ui::Builder b(app.scene());
    // Under the level bar, on a pill of its own so it reads over the road and the sky.
    vx::Panel& pill = b.Box(app.canvas().gameObject(), "ReplayBar", ui::kTop, {0.f, -250.f}, {820.f, 76.f},
                            ui::kPill, 38.f);
    label_ = &b.Label(pill.gameObject(), "ReplayBarText", ui::kCentre, {0.f, 0.f}, {780.f, 64.f}, "", 42.f,
                      ui::kYellow);
    label_->richText = false;
  }
  void Show(std::int64_t frame, std::int64_t frames, int speed, bool paused) {
    char text[128];
    // For example "REPLAY  frame 120 / 3600  2x  PAUSED". The casts are needed because %lld
    // expects long long, which std::int64_t is not on every platform.
    std::snprintf(text, sizeof text, "REPLAY  frame %lld / %lld  %dx%s", static_cast<long long>(frame),
                  static_cast<long long>(frames), speed, paused ? "  PAUSED" : "");
    label_->text = text;
  }

 private:
  // Points at a label in the game's scene and does not own it, so the bar must not be used once
  // the playback is gone.
  vx::Label* label_ = nullptr;
};

}  // namespace

// Returns 2 when the replay cannot be loaded or no window opens, and 0 once the window is closed,
// whether or not the replay reached its end.
int RunReplayWindow(const Options& o) {
  std::optional<replay::Replay> r = Load(o);
  if (!r) return 2;
  // The header is read here because the replay is moved into the playback further down; after that
  // only play.replay() may be used.
  const auto [width, height] = ShapeFor(r->header, o.height);
  vx::RendererOptions ro = TextFaces();
  ro.renderScale = o.renderScale.value_or(vx::kAutoRenderScale);
  auto screen = OpenWindow(width, height, ro);
  if (!screen) return 2;
  vx::DesktopWindow* window = screen->window.get();
  vx::GlRenderer& renderer = screen->renderer;
  LanguageFaces faces;
  GameOptions base;
  base.audio = true;
  replay::Playback play(std::move(*r), base);
  ReplayBar bar(play.session().app());
  // The viewer's keys steer the viewer; the game hears only what the file holds.
  bool paused = false;
  int speed = 1, steps = 0;
  window->onKeyPressed = [&](vx::Key key) {
    switch (key) {
      case vx::Key::Space: paused = !paused; break;
      case vx::Key::Right:
      case vx::Key::Period:
        // Presses are counted, so several between two passes each give a frame. While the replay
        // is running they are ignored.
        if (paused) ++steps;
        break;
      case vx::Key::Digit1: speed = 1; break;
      case vx::Key::Digit2: speed = 2; break;
      case vx::Key::Digit4: speed = 4; break;
      default: break;
    }
  };
  constexpr double kFrame = 1.0 / 60.0;
  vx::RenderList list;
  double last = window->TimeSeconds(), due = 0.0;
  while (!window->ShouldClose()) {
    window->PollEvents();
    const double now = window->TimeSeconds();
    // Viewing time owed to the replay. At 4x, a 20 ms pass adds 80 ms, which plays four frames and
    // carries about 13 ms over. The cap of 0.25 s allows 15 frames per pass, so a stall causes no
    // long burst, and zeroing it while paused prevents a jump on resuming.
    due = paused ? 0.0 : std::min(due + (now - last) * speed, 0.25);
    last = now;
    // Single steps run apart from the clock, which owes nothing while paused.
    for (; steps > 0; --steps) play.Step();
    for (; due >= kFrame; due -= kFrame) play.Step();
    bar.Show(play.frame(), play.replay().end.frame, speed, paused || play.done());
    const int fbW = window->FramebufferWidth(), fbH = window->FramebufferHeight();
    // A minimised window has no area to draw on; the replay itself keeps advancing.
    if (fbW > 0 && fbH > 0) {
      faces.Follow(play.session().app(), renderer.TextFont());
      BuildFrame(play.session().app(), list);
      renderer.Render(list, fbW, fbH);
      renderer.Present(fbW, fbH);
      window->SwapBuffers();
    }
    // Keeps the loop from spinning, with a longer rest when nothing moves. Playing speed does not
    // depend on this length, because the next pass measures the time that really went by.
    std::this_thread::sleep_for(std::chrono::milliseconds(play.done() || paused ? 30 : 4));
  }
  return 0;
}

// Returns 2 when the replay cannot be loaded, 3 without offscreen rendering, 1 when the folder or
// a picture cannot be written, and 0 otherwise.
int RunReplayPictures(const Options& o) {
  std::optional<replay::Replay> r = Load(o);
  if (!r) return 2;
  std::error_code ec;
  fs::create_directories(o.outDir, ec);
  if (ec) {
    std::fprintf(stderr, "vexa: cannot create %s: %s\n", o.outDir.c_str(), ec.message().c_str());
    return 1;
  }
  const auto [width, height] = ShapeFor(r->header, o.height);
  std::string err;
  auto ctx = vx::OffscreenContext::Create(width, height, PictureOptions(o), &err);
  if (!ctx) {
    std::fprintf(stderr, "vexa: cannot render offscreen: %s\n", err.c_str());
    return 3;
  }
  replay::Playback play(std::move(*r));
  ReplayBar bar(play.session().app());
  PictureTaker camera(*ctx);
  GameApp& game = play.session().app();
  // The scene's clock need not read zero when playback begins, so picture times are measured from
  // here.
  const double start = game.scene().time().time;
  double next = 0.0;
  int shot = 0;
  auto take = [&] {
    char name[64];
    // Named by replay frame and not by picture count, so frame-000120.png shows the state at frame
    // 120.
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(play.frame()));
    bar.Show(play.frame(), play.replay().end.frame, 1, false);
    if (!camera.Take(game, (fs::path(o.outDir) / name).string())) {
      std::fprintf(stderr, "vexa: cannot write %s\n", (fs::path(o.outDir) / name).c_str());
      return false;
    }
    ++shot;
    return true;
  };
  while (!play.done()) {
    // Checked before stepping, so the first picture shows the attempt before any frame has played.
    // The margin keeps rounding in the summed time from delaying a picture by a frame.
    if (game.scene().time().time - start + 1e-9 >= next) {
      if (!take()) return 1;
      // Advances by the interval itself and not from the current time, so lateness does not add
      // up: with 0.5 the pictures are due at 0, 0.5, 1.0 and so on.
      next += o.screenshotEvery;
    }
    play.Step();
  }
  if (!take()) return 1;  // the end of the attempt, always
  std::printf("%d picture(s) of %s in %s\n", shot, o.replay.c_str(), o.outDir.c_str());
  return 0;
}

}  // namespace vexa::app
