#pragma once
// A replay watched on the page. The game's own build holds none of the player: the page loads a
// second build of the game (vexa-replay.js), whose ReplayPlayer.cpp sets `pageReplay`, only when a
// replay is asked for. The page hands over the file's JSON lines (gunzipped by the browser's own
// streams); the attempt plays on a fresh headless game of its own, never the player's profile.
#include <functional>

#include "assets/GameApp.h"

namespace vexa::web {

class PageReplay {
 public:
  virtual ~PageReplay() = default;
  // A replay was loaded: it plays instead of the game.
  virtual bool active() const = 0;
  virtual GameApp& app() = 0;
  // Plays the frames due after `seconds` of real time and shows where it is on the page.
  virtual void Advance(double seconds) = 0;
  // Called before a replay's game is made: one game at a time lives in a process, so the page's
  // own goes.
  std::function<void()> beforePlay;
};

// Null in the game's own build.
extern PageReplay* pageReplay;

}  // namespace vexa::web
