/*
 * Runs the game in three ways: live in a window, offscreen for one picture, and as a bot demo that
 * saves pictures as it plays. Each picks a Profile, turns it and the Options into GameOptions, and
 * drives the GameApp inside a bot::Session. The window loop paces frames by the window's clock and
 * passes pointer, keys and pauses through the session; the other two take pictures from the game's
 * afterFrame hook. Declaration order carries meaning: the Profile comes before the session, so a
 * scratch folder is removed only after the game using it is gone.
 */
#include "Modes.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "PictureTaker.h"
#include "TextFaces.h"
#include "View.h"
#include "assets/GameApp.h"
#include "assets/text/Glyphs.h"
#ifdef VEXA_HAS_DESKTOP_NOTIFY
#include "platform/services/DesktopNotifier.h"
#endif
#include "platform/services/Services.h"
#include "automation/bot/Pilot.h"
#include "automation/bot/Session.h"
#include "automation/ScriptRunner.h"
#include "automation/ScriptSteps.h"
#include "automation/replay/AttemptKeeper.h"
#include "game/GameManager.h"
#include "platform/backends/desktop/DesktopWindow.h"
#include "platform/backends/offscreen/OffscreenContext.h"
#include "platform/core/Log.h"
#include "platform/core/WholeFrames.h"
#include "platform/core/XdgFolder.h"
#include "platform/storage/PrefStore.h"
#include "platform/text/LanguageMatch.h"
#include "platform/text/Localization.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widget.h"
#include "progression/LevelManager.h"
#include "screens/PanelManager.h"

namespace vexa::app {
namespace {

namespace fs = std::filesystem;

// Where this run keeps the player's data; a scratch profile is removed at the end.
class Profile {
 public:
  // A given dataDir wins over fresh and over scratchByDefault, and is kept afterwards because
  // scratch_ stays false.
  Profile(const Options& o, bool scratchByDefault) {
    if (o.dataDir) {
      dir_ = *o.dataDir;
    } else if (o.fresh || scratchByDefault) {
      std::string tmpl = (fs::temp_directory_path() / "vexa-profile-XXXXXX").string();
      // mkdtemp rewrites the X's inside tmpl and returns a pointer into it, so the template has to
      // be a writable string. On failure dir_ stays empty and scratch_ false, and the destructor
      // then deletes nothing.
      if (char* made = mkdtemp(tmpl.data())) {
        dir_ = made;
        scratch_ = true;
      }
    } else {
      dir_ = vx::PrefStore::DefaultFolder();
      // The real profile's event logs belong to this machine, not to the player's data.
      logDir_ = vx::XdgFolder(vx::XdgKind::State, "vexa");
    }
  }
  ~Profile() {
    std::error_code ec;
    // The error_code overload keeps a folder that cannot be removed from throwing out of a
    // destructor.
    if (scratch_ && dir_) fs::remove_all(*dir_, ec);
  }
  // A copy would delete the scratch folder while the other object still hands out its path.
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;
  const std::optional<fs::path>& dir() const { return dir_; }
  // Empty: the logs go next to the profile.
  const std::optional<fs::path>& logDir() const { return logDir_; }

 private:
  std::optional<fs::path> dir_;
  std::optional<fs::path> logDir_;
  // Set only when the constructor made the folder itself; this flag is what permits the recursive
  // delete.
  bool scratch_ = false;
};

GameOptions MakeGameOptions(const Options& o, const Profile& p, int width, int height) {
  GameOptions g;
  g.dataDir = p.dir();
  g.logDir = p.logDir();
  g.seed = o.seed;
  g.screen = {static_cast<float>(width), static_cast<float>(height)};
  g.ads = o.ads;
  g.review = o.review;
  g.language = o.language;
  return g;
}

// Zero or less keeps the stored level. The level is set before the reset, so the scene is reset
// with the new number already in place.
void StartAtLevel(GameApp& game, int level) {
  if (level <= 0) return;
  GameManager& gm = game.game();
  gm.levelManager->SetCurrentGameLevel(level);
  gm.ResetScene();
}

// Window mode stops cleanly on SIGTERM/SIGINT, saving the profile like a closed window does.
std::atomic<bool> stopRequested{false};
// A signal handler may do very little, so it only stores a flag. The window loop reads it once per
// pass and leaves by the normal path, where files can be written.
void OnStopSignal(int) { stopRequested = true; }

// Prints what a scripted test needs to see: state changes and where the pressable buttons are.
class Tracer {
 public:
  // Compares the present state with what was last printed and prints a line only for a difference,
  // so calling it every pass stays quiet while nothing changes.
  void Frame(GameApp& game, const vx::DesktopWindow& window) {
    GameManager& gm = game.game();
    const int level = gm.levelManager->CurrentGameLevel();
    if (gm.status != status_ || level != level_) {
      status_ = gm.status;
      level_ = level;
      std::printf("status %s level %d\n", ToString(status_), level_);
    }
    std::string buttons;
    const vx::Vec2 screen = game.scene().screenSize();
    game.scene().ForEachObject([&](const vx::GameObject& o) {
      const auto* b = o.GetComponent<vx::Button>();
      if (!b || !b->Pressable()) return;
      const vx::Vec2 px = vx::Canvas::CanvasToScreen(b->rect().center(), screen);
      // Framebuffer pixels (origin bottom-left) to window coordinates (origin top-left).
      const float sx = static_cast<float>(window.WindowWidth()) / screen.x;
      // A 1080x1920 screen in a 540x960 window gives both factors as 0.5, so a centre at pixel
      // (540, 480) prints as @270,720: x is 540 * 0.5 and y is (1920 - 480) * 0.5.
      const float sy = static_cast<float>(window.WindowHeight()) / screen.y;
      char line[160];
      std::snprintf(line, sizeof line, " %s@%d,%d", o.name.c_str(), static_cast<int>(px.x * sx),
                    static_cast<int>((screen.y - px.y) * sy));
      buttons += line;
    });
    if (buttons != buttons_) {
      buttons_ = buttons;
      std::printf("buttons%s\n", buttons_.c_str());
    }
    // The home screen's offers as the player reads them: upgrade levels and prices, the gift.
    const PanelManager& pm = *gm.panelManager;
    std::string home;
    if (pm.HomePanel && pm.HomePanel->activeInHierarchy()) {
      // A missing or hidden label reads as "-", which keeps the number of fields in the line
      // constant for whoever parses it.
      auto text = [](const vx::Label* l) { return l && l->activeInHierarchy() ? l->text : std::string("-"); };
      home = "home power " + text(pm.powerButtonLevelText) + " " + Price(text(pm.powerButtonUpgradeCostText)) +
             " firerate " + text(pm.firerateButtonLevelText) + " " + Price(text(pm.firerateButtonUpgradeCostText)) +
             " health " + text(pm.healthButtonLevelText) + " " + Price(text(pm.healthButtonUpgradeCostText)) +
             " gift " + (pm.freeGiftButton && pm.freeGiftButton->activeInHierarchy()
                             ? (pm.freeGiftButton->interactable ? std::string("ready") : text(pm.freeGiftTimerText))
                             : std::string("-"));
    }
    // Away from the home screen the string is empty and home_ is kept, so coming back to unchanged
    // offers prints nothing.
    if (!home.empty() && home != home_) {
      home_ = home;
      std::printf("%s\n", home_.c_str());
    }
    // Output to a pipe is normally held back in blocks; without the flush a test waiting for a
    // line could wait long after the change.
    std::fflush(stdout);
  }

 private:
  GameStatus status_ = static_cast<GameStatus>(-1);
  int level_ = -1;
  // Button lists are empty or start with a space, so "?" matches neither and the first frame
  // prints a line even with no buttons.
  std::string buttons_ = "?";
  std::string home_;
  // "200 <sprite=0>" reads as 200.
  static std::string Price(std::string s) {
    // The search includes the space before the tag, so no trailing blank is left. Text without a
    // tag, such as "-", comes back whole.
    const auto tag = s.find(" <sprite");
    return tag == std::string::npos ? s : s.substr(0, tag);
  }
};

// Either X11 or Wayland will do, and a variable set to an empty string counts as unset. This reads
// only the environment, so opening the window can still fail.
bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

}  // namespace

// Saves what is pending; false, with a line on stderr, when this or any earlier save failed.
static bool SavedEverything(GameApp& game) {
  vx::PrefStore& prefs = game.prefs();
  if (prefs.SaveAndCheckAll()) return true;
  std::fprintf(stderr, "vexa: progress could not be saved in %s\n",
               prefs.folder() ? prefs.folder()->c_str() : "memory");
  return false;
}

std::unique_ptr<GameWindow> OpenWindow(int width, int height, const vx::RendererOptions& ro) {
  std::string err;
  vx::WindowOptions wo;
  wo.width = width;
  wo.height = height;
  auto w = std::make_unique<GameWindow>(ro);
  w->window = vx::DesktopWindow::Create(wo, &err);
  if (!w->window) {
    std::fprintf(stderr, "vexa: cannot open a window: %s\n", err.c_str());
    return nullptr;
  }
  // The window has to exist first, because the renderer looks up its GL functions through it. On
  // failure, returning null destroys both, the renderer before the window.
  if (!w->renderer.Init(&vx::DesktopWindow::GetProcAddress, &err)) {
    std::fprintf(stderr, "vexa: cannot start the renderer: %s\n", err.c_str());
    return nullptr;
  }
  return w;
}

// Returns 2 when no window can be opened, 1 when progress could not be saved, and 0 otherwise.
int RunWindow(const Options& o) {
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "vexa: no display to open a window on; use --screenshot FILE to render a picture "
                 "offscreen, or --demo DIR to let the bot play and save pictures\n");
    return 2;
  }
  vx::RendererOptions ro = TextFaces();
  ro.renderScale = o.renderScale.value_or(vx::kAutoRenderScale);
  auto screen = OpenWindow(o.width, o.height, ro);
  if (!screen) return 2;
  vx::DesktopWindow* window = screen->window.get();
  vx::GlRenderer& renderer = screen->renderer;
  LanguageFaces faces;
  // Uses the player's real profile unless the options name a folder or ask for a fresh one.
  Profile profile(o, false);
  // The virtual clock follows the device's calendar, so gift timers and reminders run on real dates.
  GameOptions options = MakeGameOptions(o, profile, window->FramebufferWidth(), window->FramebufferHeight());
  options.deviceCalendar = true;
  // Only the window follows the desktop's language: pictures and demos are the same everywhere.
  options.deviceLanguages = vx::EnvironmentLanguages([](const char* name) { return std::getenv(name); });
  options.audio = true;
#ifdef VEXA_HAS_DESKTOP_NOTIFY
  vx::DesktopNotifier notifier("Vexa");  // outlives the game, which hands it due reminders
#endif
  // A session hands the game what it sees, so that each attempt's replay is kept as it is played.
  bot::Session session(options);
  GameApp& game = session.app();
  std::optional<replay::AttemptKeeper> keeper;
  // The default profile keeps replays under its log folder, while a named or scratch profile keeps
  // them inside itself. With neither folder there is no keeper and the game gets no shelf.
  if (const auto& folder = profile.logDir() ? profile.logDir() : profile.dir()) {
    // The settings screen saves the last one where the player finds it.
    keeper.emplace(session, *folder / "replays", options.fileSystem, vx::DownloadFolder());
    game.SetReplayShelf(&*keeper);
  }
#ifdef VEXA_HAS_DESKTOP_NOTIFY
  game.services().notifications->presenter = [&notifier](const vx::PendingNotification& p) {
    return notifier.Show(p);
  };
#endif
  vx::Scene& scene = game.scene();
  // Pauses go through the session, as pointer and keys do, and not straight to the game, so that
  // the session sees all the input an attempt received.
  window->onBackground = [&] { session.Pause(true); };
  window->onForeground = [&] { session.Pause(false); };
  window->onKeyPressed = [&](vx::Key key) {
    if (key == vx::Key::Escape || key == vx::Key::Space) session.Key(key);
  };

  std::signal(SIGTERM, OnStopSignal);
  std::signal(SIGINT, OnStopSignal);
  Tracer tracer;
  vx::RenderList list;
  double last = window->TimeSeconds();
  vx::WholeFrames frames;
  bool releaseNext = false, clicked = false;
  while (!window->ShouldClose() && !stopRequested) {
    window->PollEvents();
    const vx::PointerState& p = window->Pointer();
    // Pressed but no longer held means the button went down and up between two polls. The flag is
    // kept across passes, because a pass may have no frame due to use it.
    clicked = clicked || (p.pressed && !p.held);
    const int fbW = window->FramebufferWidth(), fbH = window->FramebufferHeight();
    if (fbW <= 0 || fbH <= 0) {  // minimised
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      // Moving last forward keeps the minimised time from being counted as frames to catch up on.
      last = window->TimeSeconds();
      continue;
    }
    if (const vx::Vec2 fb{static_cast<float>(fbW), static_cast<float>(fbH)}; fb.x != session.screen().x ||
                                                                          fb.y != session.screen().y)
      session.Resize(fb);
    // Whole frames of 1/60 s, as headless runs and replays play them; a slow frame runs a few.
    const double now = window->TimeSeconds();
    for (int due = frames.Due(now - last); due > 0; --due) {
      // A click shorter than a frame still shows as one frame down.
      if (releaseNext) {
        // Second half of a short click: the frame before saw the pointer down, this one sees it
        // up. releaseNext outlives the pass, so this works even when the two frames fall in
        // different passes.
        session.Follow(p.position, false);
        releaseNext = false;
      } else if (clicked && !p.held) {
        session.Follow(p.position, true);
        releaseNext = true;
      } else {
        session.Follow(p.position, p.held);
      }
      // Used up by the first frame that runs; otherwise one click would go on pressing after its
      // release.
      clicked = false;
      session.Frame();
    }
    last = now;
    session.KeepToCalendar(vx::SystemClock().UtcNow());
    // Traced after the frames have run and before drawing, so the printed positions belong to the
    // picture about to be shown.
    if (o.trace) tracer.Frame(game, *window);
    faces.Follow(game, renderer.TextFont());
    BuildFrame(game, list);
    renderer.Render(list, fbW, fbH);
    renderer.Present(fbW, fbH);
    window->SwapBuffers();
    // Aim at the frame rate the game asked for.
    const int fps = scene.appSettings().targetFrameRate > 0 ? scene.appSettings().targetFrameRate : 60;
    const double spent = window->TimeSeconds() - now;
    // At 60 fps a pass has about 16.7 ms; if 10 ms are spent, it sleeps the other 6.7. A pass over
    // its budget does not sleep.
    if (spent < 1.0 / fps) std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / fps - spent));
  }
  // Told before the save, so that whatever the game stores on quitting is still written.
  scene.NotifyQuit();
  // The keeper is destroyed before the session, so the game must let go of its pointer first.
  game.SetReplayShelf(nullptr);
  return SavedEverything(game) ? 0 : 1;
}

// Runs the --do steps as automation commands; false with a message on a step that cannot be done.
bool RunSteps(bot::Session& session, const std::vector<std::string>& steps) {
  ScriptRunner runner(session);
  for (const std::string& step : steps) {
    std::string err;
    const auto commands = ScriptStepCommands(step, session.screen(), err);
    // One step can expand to several commands. A step that could not be read yields an empty list
    // here, and its message in err is handled after the loop.
    for (const nlohmann::json& cmd : commands.value_or(std::vector<nlohmann::json>{})) {
      const nlohmann::json reply = runner.HandleLine(cmd.dump());
      // A reply without an "ok" field counts as a failure.
      if (reply.value("ok", false) != true) {
        err = reply.value("error", std::string("failed"));
        // Leaves only the inner loop; the check on err below then ends the whole run, so later
        // steps never start from a half-done one.
        break;
      }
    }
    if (!err.empty()) {
      std::fprintf(stderr, "vexa: --do %s: %s\n", step.c_str(), err.c_str());
      return false;
    }
  }
  return true;
}

// Pictures keep the 3D view at full resolution unless asked: tests compare them pixel by pixel.
vx::RendererOptions PictureOptions(const Options& o) {
  vx::RendererOptions ro = TextFaces();
  ro.renderScale = o.renderScale.value_or(1.f);
  return ro;
}


// Returns 3 without offscreen rendering, 2 when a step fails, 1 when the picture cannot be
// written, and 0 otherwise.
int RunScreenshot(const Options& o) {
  std::string err;
  auto ctx = vx::OffscreenContext::Create(o.width, o.height, PictureOptions(o), &err);
  if (!ctx) {
    std::fprintf(stderr, "vexa: cannot render offscreen: %s\n", err.c_str());
    return 3;
  }
  // Scratch by default, so stored progress neither shows in the picture nor is changed by taking
  // it.
  Profile profile(o, true);
  bot::Session session(MakeGameOptions(o, profile, o.width, o.height));
  GameApp& game = session.app();
  StartAtLevel(game, o.level);
  if (!RunSteps(session, o.steps)) return 2;
  PictureTaker camera(*ctx);
  // Counted from the end of the steps: if they leave the clock at 5.0 and o.at is 2.0, the picture
  // is due at 7.0.
  const double at = game.scene().clock().RealSeconds() + o.at;
  bool taken = false, written = false;
  auto takeWhenDue = [&] {
    // The small margin absorbs rounding in summed frame times, which could otherwise put the
    // picture one frame late.
    if (taken || game.scene().clock().RealSeconds() + 1e-9 < at) return;
    taken = true;
    written = camera.Take(game, o.screenshot);
  };
  // Called once by hand, so that a wait of zero pictures the present state before another frame
  // runs.
  takeWhenDue();
  game.afterFrame = takeWhenDue;
  if (o.autoplay) {
    auto player = bot::MakeBot("steer");
    bot::Pilot pilot(session, *player);
    pilot.takeOffers = !o.refuseOffers;
    // The flag is checked only between levels, so the bot finishes the level in which the picture
    // was taken. If 50 levels pass without it, plain frames run out the rest of the wait.
    for (int tries = 0; !taken && tries < 50; ++tries) pilot.PlayLevel();
  }
  while (!taken) game.Frame();
  // The hook captures locals by reference, and the camera among them is destroyed before the game.
  game.afterFrame = nullptr;
  if (!written) {
    std::fprintf(stderr, "vexa: cannot write %s\n", o.screenshot.c_str());
    return 1;
  }
  return 0;
}

int RunDemo(const Options& o) {
  std::error_code ec;
  fs::create_directories(o.demoDir, ec);
  if (ec) {
    std::fprintf(stderr, "vexa: cannot create %s: %s\n", o.demoDir.c_str(), ec.message().c_str());
    return 1;
  }
  std::string err;
  auto ctx = vx::OffscreenContext::Create(o.width, o.height, PictureOptions(o), &err);
  // Not fatal here, unlike for a screenshot: the camera stays empty, the hook returns early and
  // the bot still plays.
  if (!ctx) std::fprintf(stderr, "vexa: no offscreen rendering (%s); playing without pictures\n", err.c_str());
  Profile profile(o, true);
  bot::Session session(MakeGameOptions(o, profile, o.width, o.height));
  GameApp& game = session.app();
  StartAtLevel(game, o.level);
  std::printf("vexa demo: the bot plays %d level(s); pictures every 3 s go to %s\n", o.demoLevels,
              o.demoDir.c_str());
  std::optional<PictureTaker> camera;
  if (ctx) camera.emplace(*ctx);
  int shot = 0;
  double next = 0.0;
  game.afterFrame = [&] {
    const double now = game.scene().clock().RealSeconds();
    if (!camera || now < next) return;
    char name[64];
    // Numbering starts at 000 in each run, so a second demo into the same folder replaces pictures
    // of the same number.
    std::snprintf(name, sizeof name, "frame-%03d.png", shot++);
    camera->Take(game, (fs::path(o.demoDir) / name).string());
    // Counted from the time of this picture, not from a fixed grid: one taken at 3.01 makes the
    // next due at 6.01.
    next = now + 3.0;
  };
  auto player = bot::MakeBot("steer");
  bot::Pilot pilot(session, *player);
  pilot.takeOffers = !o.refuseOffers;
  int failures = 0;
  for (int i = 0; i < o.demoLevels; ++i) {
    const bot::LevelReport r = pilot.PlayLevel();
    // An error means the level could not be played, which ends the demo and makes the exit code 1.
    // A lost level is only reported, and play goes on.
    if (!r.error.empty()) {
      std::printf("level %d: could not be played (%s)\n", r.level, r.error.c_str());
      ++failures;
      break;
    }
    std::printf("level %d%s: %s in %.1f s, %d runner(s) at the finish, %d gems banked\n", r.level,
                r.bonus ? " (bonus)" : "", r.won ? "won" : "lost", r.seconds, r.runnersAtFinish, r.gemsBanked);
    std::fflush(stdout);
  }
  game.afterFrame = nullptr;
  std::printf("%d picture(s) in %s\n", shot, o.demoDir.c_str());
  if (!SavedEverything(game)) return 1;
  return failures ? 1 : 0;
}

}  // namespace vexa::app
