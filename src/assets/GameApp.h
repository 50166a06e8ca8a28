#pragma once
// The bootstrap every tool and test uses: the preference store, the scene with its clock and
// seed, physics, the containers, the camera, the managers wired into GameManager, the track and
// crowd templates, the screens, and the outside-service stand-ins.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/services/AdSettings.h"
#include "platform/services/ReviewService.h"

namespace vx {
class PrefFileSystem;
class PrefStore;
class Analytics;
class AudioOutput;
class Canvas;
class AdOverlay;
class Haptics;
class Localization;
struct Services;
}  // namespace vx

namespace vexa {

class GameManager;
class ReplayShelf;

struct GameOptions {
  // The player's data folder; empty: a memory-only scratch profile.
  std::optional<std::filesystem::path> dataDir;
  std::uint64_t seed = 1;
  // Where the analytics and social event logs go; empty: next to the profile in dataDir (and
  // nowhere for a memory-only profile). The game passes the XDG state folder for the real profile.
  std::optional<std::filesystem::path> logDir;
  // Remote configuration file; without it, tuning.json in the data folder when there is one.
  std::optional<std::filesystem::path> remoteConfig;
  vx::Vec2 screen{1080.f, 1920.f};
  // How the profile reaches storage (the web build syncs to IndexedDB); null: the real files.
  std::shared_ptr<vx::PrefFileSystem> fileSystem;
  // The local ad network's settings; none: no ad network (the tools' and tests' default).
  std::optional<vx::AdSettings> ads;
  // The review stand-in's answer; none: review.json in the data folder, else not available.
  std::optional<vx::ReviewAnswer> review;
  // The clock starts at the device's date and follows its time zone (the desktop game).
  bool deviceCalendar = false;
  // Sound through the device's output; off: silent (headless tools and tests).
  bool audio = false;
  // The language of this run (a shipped language's code), over the profile's choice; none: the
  // profile's, else the device's best match among `deviceLanguages` (its wishes in order: BCP 47
  // tags or POSIX locale names), else English. The tools leave the device's list empty.
  std::optional<std::string> language;
  std::vector<std::string> deviceLanguages;
  // The folder of the string tables fetched so far (the browser embeds English alone): the other
  // languages take their file from there, or wait for it (see InstallLanguages).
  std::optional<std::filesystem::path> stringsDir;
  // Runs the first frame in the constructor, so that every manager has started and the first
  // level is built.
  bool runFirstFrame = true;
};

class GameApp {
 public:
  explicit GameApp(GameOptions options = {});
  ~GameApp();
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  vx::Scene& scene() { return *scene_; }
  GameManager& game();
  vx::PrefStore& prefs() { return *prefs_; }
  vx::Services& services() { return *services_; }
  vx::Localization& texts() { return *texts_; }
  vx::Analytics& analytics();
  vx::Canvas& canvas() { return *canvas_; }
  // The ad network's overlay; null without a network.
  vx::AdOverlay* adOverlay() { return adOverlay_; }
  vx::VirtualClock* virtualClock() { return clock_.get(); }
  vx::AudioOutput& audio() { return *audio_; }
  // A backend with an output of its own (the web page) installs it; null: silence.
  void SetAudio(std::unique_ptr<vx::AudioOutput> audio);
  // A backend with a vibrator (the web page) installs its own; the default does nothing.
  void SetHaptics(std::unique_ptr<vx::Haptics> haptics);
  // A game that keeps its attempts hands the settings screen where they are (it outlives the
  // game's use of it, or sets null first); null: none to save.
  void SetReplayShelf(ReplayShelf* shelf);
  const GameOptions& options() const { return options_; }

  // One frame of realDt real seconds, then the store's save check.
  void Frame(double realDt = 1.0 / 60.0);
  // Runs after every frame (the offscreen picture taker hooks in here).
  std::function<void()> afterFrame;
  // Frames of 1/60 s real time until this much game time has passed.
  void RunFor(double gameSeconds);
  // Frames of 1/60 s until this much real time has passed.
  void RunForRealtime(double realSeconds);
  // Time passing outside the game (the device asleep, the app closed): the real and calendar
  // clocks move on at once; no frame runs.
  void AdvanceClock(double seconds) { clock_->Advance(seconds); }
  // A press and release at this screen pixel (origin bottom-left), one frame each.
  void Tap(vx::Vec2 pixel);
  // The same, at a point of the 1080 x 1920 canvas.
  void TapCanvas(vx::Vec2 canvasPoint);

 private:
  GameOptions options_;
  std::unique_ptr<vx::PrefStore> prefs_;
  std::shared_ptr<vx::VirtualClock> clock_;
  std::unique_ptr<vx::Services> services_;
  std::unique_ptr<vx::Localization> texts_;
  std::unique_ptr<vx::AudioOutput> audio_;
  std::unique_ptr<vx::Haptics> haptics_;
  std::unique_ptr<vx::Scene> scene_;
  GameManager* game_ = nullptr;
  vx::Canvas* canvas_ = nullptr;
  vx::AdOverlay* adOverlay_ = nullptr;
};

}  // namespace vexa
