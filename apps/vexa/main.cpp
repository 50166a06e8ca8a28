// vexa: plays the game in a window, or renders it offscreen to PNG or JPEG files.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>

#include "Modes.h"
#include "common/Cli.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/scene/Image.h"
#include "platform/storage/PrefStore.h"

// Declares the command line, checks what CLI11 cannot check by itself, and hands one filled
// Options to the mode that runs. Parsing writes most values straight into the Options object,
// while a few stay as text in local strings. The callback turns those strings into typed values,
// works out the ad settings, and then starts exactly one mode. A bad combination or value ends in
// an error message before any mode starts, and a mode's nonzero result becomes the exit code.
int main(int argc, char** argv) {
  vexa::app::Options o;
  CLI::App app{"vexa: drag to steer a crowd of runners down the road; first over the finish wins", "vexa"};
  vexa::cli::AddCommonFlags(app);
  std::string dataDir, size = "540x960";
  app.add_option("--data-dir", dataDir,
                 "folder of the player's profile, created if missing (default: the XDG data folder)")
      ->check(vexa::cli::NotEmpty());
  // capture_default_str reads o.seed at this point, so the help shows the value that Options
  // starts with.
  app.add_option("--seed", o.seed, "seed of the game's random generator")
      ->check(vexa::cli::Unsigned())
      ->capture_default_str();
  app.add_flag("--fresh", o.fresh, "play on a new scratch profile that is thrown away afterwards");
  app.add_option("--size", size, "window or image size in pixels, WxH")->capture_default_str();
  app.add_option("--screenshot", o.screenshot,
                 "render offscreen and write the picture to this file (.png, .jpg or .jpeg), then exit");
  app.add_option("--at", o.at, "with --screenshot: seconds of real time to run before the picture")
      ->check(vexa::cli::Seconds())
      ->capture_default_str();
  app.add_option("--do", o.steps,
                 "with --screenshot: automation commands before the picture, in order: press=NAME (a button), "
                 "tap (mid-screen), start (a press on the road), key=escape|space, wait=S (game s), advance=S "
                 "(time outside the game), pause, resume (the app to the background and back), or any command "
                 "of the vexa-sim script protocol as JSON, e.g. '{\"cmd\":\"tap\",\"x\":0.5,\"y\":0.3}'");
  app.add_flag("--autoplay", o.autoplay, "with --screenshot: the bot starts and plays the level");
  app.add_flag("--refuse-offers", o.refuseOffers, "with --autoplay or --demo: the bot never takes the tripled-gems offer");
  app.add_option("--level", o.level, "with --screenshot or --demo: start at this level number")
      ->check(CLI::Range(1, vexa::cli::kMaxLevel));
  app.add_option("--demo", o.demoDir,
                 "no window: the bot plays the first levels offscreen, prints each result and writes a "
                 "screenshot every few seconds into this folder")
      ->check(vexa::cli::NotEmpty());
  app.add_option("--demo-levels", o.demoLevels, "with --demo: how many levels to play")
      ->check(CLI::Range(1, vexa::cli::kMaxLevelSpan))
      ->capture_default_str();
  app.add_flag("--trace", o.trace,
               "print game state changes and the buttons that can be pressed (window mode, for scripted tests)");
  vexa::cli::AddLanguageOption(app, o.language);
  app.add_option("--replay", o.replay,
                 "watch a recorded attempt (.replay.gz) in the window: space pauses, right arrow or . steps one "
                 "frame while paused, 1 2 4 set the speed");
  app.add_flag("--force", o.force, "with --replay: watch a replay of another game version (it may diverge)");
  // The lower bound keeps every accepted value above zero, which lets the callback test for > 0 to
  // choose pictures over the replay window.
  app.add_option("--screenshot-every", o.screenshotEvery,
                 "with --replay: no window, a picture every S game seconds (and at the end) into --out")
      ->check(CLI::Range(0.02, 36000.0));
  app.add_option("--out", o.outDir, "with --screenshot-every: the folder for the pictures")->check(vexa::cli::NotEmpty());
  // CLI11 keeps references to these strings and fills them while parsing, so they must outlive the
  // parse. Empty means the flag was not given.
  std::string ads, review, renderScale;
  app.add_option("--render-scale", renderScale,
                 "the 3D view's resolution against the screen's, auto or 0.25 to 1, the screens' text and "
                 "buttons always at full resolution (default: auto in a window, 1 for pictures)");
  app.add_option("--ads", ads,
                 "the local ad network: KEY=VALUE,... over ads.json in the data folder (fill, loadSeconds, "
                 "failLoad, failShow, withholdReward, videoSeconds, seed), or off for no ads");
  app.add_option("--review", review, "the store review stand-in's answer: granted, unavailable or fails");
  // Runs once parsing has succeeded, inside the RunCli call below, so the locals captured by
  // reference are still alive.
  app.callback([&] {
    if (!dataDir.empty()) o.dataDir = dataDir;
    // The default passes through here too: 540x960 gives width 540 and height 960. The dereference
    // below relies on Fail not returning.
    const auto wh = vexa::cli::ParseScreenSize(size);
    if (!wh) vexa::cli::Fail("vexa", "--size wants WxH in pixels, e.g. 540x960 (got '" + size + "')");
    std::tie(o.width, o.height) = *wh;
    // Checked before any mode starts, so a wrong extension costs no rendering.
    if (!o.screenshot.empty() && !vx::ImageFormatOf(o.screenshot))
      vexa::cli::Fail("vexa", "--screenshot writes .png, .jpg or .jpeg files, not '" + o.screenshot + "'");
    // ads.json sits in the profile's folder; scratch profiles start without one.
    const bool scratch = o.fresh || !o.screenshot.empty() || !o.demoDir.empty();
    // An explicit --data-dir wins even for a scratch run. With --fresh alone the folder stays
    // unset, and with no flags it is the default profile folder.
    std::optional<std::filesystem::path> folder;
    if (!dataDir.empty())
      folder = dataDir;
    else if (!scratch)
      folder = vx::PrefStore::DefaultFolder();
    bool off = false;
    std::string err;
    // An empty result has two meanings, and only the off flag tells them apart: ads switched off
    // on request, or settings that failed, with the reason in err.
    o.ads = vx::AdSettings::ForRun(folder, ads, &off, &err);
    if (!o.ads && !off) vexa::cli::Fail("vexa", err);
    // Without the flag o.renderScale is left as it was, so the mode can apply its own default.
    if (!renderScale.empty()) {
      o.renderScale = vx::ParseRenderScale(renderScale);
      if (!o.renderScale)
        vexa::cli::Fail("vexa", "--render-scale takes auto or a number from 0.25 to 1 (got '" + renderScale + "')");
    }
    if (!review.empty()) {
      o.review = vx::ParseReviewAnswer(review);
      if (!o.review) vexa::cli::Fail("vexa", "--review takes granted, unavailable or fails (got '" + review + "')");
    }
    if (o.screenshotEvery > 0 && (o.replay.empty() || o.outDir.empty()))
      vexa::cli::Fail("vexa", "--screenshot-every wants --replay FILE and --out DIR");
    int code = 0;
    // The order sets precedence: --replay beats --screenshot, which beats --demo, and the window
    // is what remains.
    if (!o.replay.empty())
      code = o.screenshotEvery > 0 ? vexa::app::RunReplayPictures(o) : vexa::app::RunReplayWindow(o);
    else if (!o.screenshot.empty())
      code = vexa::app::RunScreenshot(o);
    else if (!o.demoDir.empty())
      code = vexa::app::RunDemo(o);
    else
      code = vexa::app::RunWindow(o);
    // The callback returns nothing, so a mode's failure code leaves as an exception that carries
    // it. Zero simply falls through.
    if (code != 0) throw CLI::RuntimeError(code);
  });
  return vexa::cli::RunCli(app, argc, argv);
}
