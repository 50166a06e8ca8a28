#pragma once
// A headless game for tools, tests and benchmarks: the real scene, driven through the real input
// path (pointer presses at screen positions, widgets pressed where they are drawn), and read back
// as JSON for automation.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "assets/GameApp.h"
#include "shared/GameTypes.h"

namespace vx {
class Button;
}

namespace vexa {
class roadTile;
}

namespace vexa::bot {

// Sees what reaches the game through a session: pointer events before the frame that sees them,
// each frame after it runs, and the ad events the session delivers (a replay recorder).
class SessionListener {
 public:
  enum class Pointer { Press, Move, Release };
  virtual ~SessionListener() = default;
  virtual void OnPointer(Pointer kind, vx::Vec2 pixel) = 0;
  virtual void OnFrame() = 0;
  virtual void OnAd(bool watchedToEnd) = 0;
  // The app sent to the background and back, and time passing outside the game.
  virtual void OnPause(bool /*paused*/) {}
  virtual void OnClockJump(double /*seconds*/) {}
  virtual void OnKey(vx::Key /*key*/) {}
  virtual void OnUtc(vx::DateTime /*utc*/) {}
  virtual void OnResize(vx::Vec2 /*screen*/) {}
  // A remote configuration reaching the game, as the analytics service delivers it (from
  // whatever source), during the frame that hears it.
  virtual void OnRemoteConfig(const std::map<std::string, std::string>& /*values*/) {}
};

class Session {
 public:
  explicit Session(GameOptions options = {});

  GameApp& app() { return app_; }
  vx::Scene& scene() { return app_.scene(); }
  GameManager& game() { return app_.game(); }
  vx::Vec2 screen() const { return screen_; }
  // A new screen size in pixels (a resized window or a turned phone).
  void Resize(vx::Vec2 screen);

  // The pointer the next frames see, in pixels (origin bottom-left); it stays until changed.
  void Press(vx::Vec2 pixel);
  void Move(vx::Vec2 pixel);
  void Release();
  bool pointerDown() const { return down_; }
  // Runs after every frame, once the listener has seen it (the game's keeper of replays).
  std::function<void()> afterFrame;
  // One listener at a time; null detaches.
  void SetListener(SessionListener* listener) { listener_ = listener; }
  vx::Vec2 pointer() const { return pointer_; }
  // Screen fractions (0..1, origin bottom-left) to pixels.
  vx::Vec2 FromFraction(vx::Vec2 f) const { return f * screen_; }

  // The app goes to the background (or comes back), as the window or the page reports it.
  void Pause(bool paused);
  // A key pressed (the desktop's Escape and Space), seen by the next frame.
  void Key(vx::Key key);
  // The calendar clock set to the device's (the desktop game follows it; a jump shows here).
  void SetUtc(vx::DateTime utc);
  // Time passing outside the game: the real and calendar clocks move on at once.
  void AdvanceClock(double seconds);

  // One frame of 1/60 s of real time.
  void Frame();
  // Frames until `seconds` of game time have passed.
  void Step(double gameSeconds);
  // Frames until the predicate holds, `timeout` game seconds have passed or `realTimeLimit`
  // seconds of wall-clock time went by; true when it held. Game seconds alone can hang a tool when
  // the game's time stands still.
  bool RunUntil(const std::function<bool()>& done, double timeoutGameSeconds);
  // Wall-clock seconds one RunUntil or one bot level may take; 0: no limit.
  double realTimeLimit = 600.0;
  // Whether the last RunUntil gave up on the wall-clock limit.
  bool stoppedOnRealTime() const { return stoppedOnRealTime_; }
  // Starts a wall-clock limit; true once realTimeLimit seconds have passed since.
  class RealDeadline {
   public:
    explicit RealDeadline(double seconds);
    bool Passed() const;

   private:
    double seconds_;
    std::chrono::steady_clock::time_point start_;
  };
  bool RunUntilStatus(GameStatus status, double timeoutGameSeconds);

  // Presses and releases the visible, interactable button whose object has this name, at its
  // place on the screen, one frame each. Empty on success, else why it could not.
  std::string PressWidget(const std::string& name);
  // A visible, interactable button of this object name, or null.
  vx::Button* FindButton(const std::string& name);

  // Whether a full-screen advertisement is on the screen.
  bool AdShowing();
  // Full-screen advertisements that came on the screen since the session began: interstitials,
  // and rewarded videos by what they were for ("tripledGems", "purpleBoxes", "upgradeHealth",
  // "upgradePower"). Counted by the frames, so every path that shows one is seen.
  struct AdShows {
    int interstitials = 0;
    std::map<std::string, int> rewarded;
  };
  const AdShows& adShows() const { return adShows_; }
  // Presses the close button of a full-screen advertisement when one is showing; true if it did.
  bool CloseAd();

  // A screen point in the lower part of the screen where a press lands on the road (and on no
  // widget), so it starts the level on the home screen; nullopt when there is none.
  std::optional<vx::Vec2> RoadPressPoint();

  // Applies a remote configuration as the analytics service would deliver it (on the next frame).
  void RemoteConfig(const std::map<std::string, std::string>& values);

  // Snapshots for automation.
  nlohmann::json State();
  // The ad network: each kind's state (none, loading, loaded, failed, showing) and what shows.
  nlohmann::json Ads();
  // The showing ad plays to its end (a rewarded video earns its reward) or is closed early, then
  // one frame runs. Empty on success, else why not (nothing showing).
  std::string FinishAd(bool watchToEnd);
  // Every described object under the named container (depth first), or null if there is none.
  std::optional<nlohmann::json> Objects(const std::string& container);
  // Every described object of the scene, depth first from the roots.
  nlohmann::json Layout();
  // name, tag, active, parent, position, kind and the behaviour's state; null for objects that
  // carry none of the game's track or crowd behaviours.
  static std::optional<nlohmann::json> Describe(const vx::GameObject& obj);

 private:
  void Collect(const vx::GameObject& obj, nlohmann::json& out) const;

  void CountAds();

  GameApp app_;
  AdShows adShows_;
  const void* lastShown_ = nullptr;
  vx::Vec2 screen_;
  vx::Vec2 pointer_{0.f};
  bool down_ = false;
  bool stoppedOnRealTime_ = false;
  SessionListener* listener_ = nullptr;
};

}  // namespace vexa::bot
