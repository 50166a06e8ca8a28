#pragma once
// Plays levels with a bot through the real input path: the start press on the road, a held
// finger dragged sideways, and the game-over screen's take buttons and the ads' close button
// pressed where they are drawn.
#include <deque>
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "automation/bot/Bot.h"
#include "automation/bot/Perception.h"
#include "automation/bot/Session.h"
#include "automation/bot/Skill.h"
#include "platform/core/Random.h"

namespace vexa {
class Player;
}

namespace vexa::bot {

struct LevelReport {
  int level = 0;
  bool bonus = false;
  bool won = false;
  bool finished = false;  // reached a win or a loss before the time-out
  double seconds = 0.0;   // game seconds from the start press to the end
  double realSeconds = 0.0;  // the same in real seconds (the game runs faster than the clock)
  int startCrowd = 0;
  int runnersAtFinish = 0;
  int maxCrowd = 0;
  std::map<std::string, int> deaths;  // by cause: enemyShot, trap, box, gate, crash
  float gems = 0.f;                   // the level's tally at its end
  float purpleBoxes = 0.f;
  int gemsBanked = 0;  // what taking the tally added to the balance
  bool tookTripled = false;  // pressed the tripled offer (whether or not its video paid)
  std::string error;   // why the level could not be played through, if it could not

  nlohmann::json ToJson() const;
};

class Pilot {
 public:
  // `seed` drives the steering error and the misreadings only; the game's own generator is never
  // drawn from.
  Pilot(Session& session, Bot& bot, Skill skill = {}, std::uint64_t seed = 1);
  ~Pilot();
  Pilot(const Pilot&) = delete;
  Pilot& operator=(const Pilot&) = delete;

  // From the home screen: starts the level, plays it out, waits for the game-over screen and
  // takes the gems, then waits until the next level stands ready (or `timeout` game seconds).
  LevelReport PlayLevel(double timeoutGameSeconds = 600.0);

  // One frame of steering while the level runs (public for benchmarks and tests).
  void SteerFrame();

  // Pixels the finger may move in one frame: a quick swipe, not a teleport.
  float maxPixelsPerFrame = 90.f;
  // Takes the game-over screen's tripled offer when it is there, watching its video to the end.
  bool takeOffers = true;
  // Where each death happened and what stood near it, on stderr (for tuning bots).
  bool verbose = false;

 private:
  bool StartLevel();
  void Trace(const Player& p, const char* cause);
  bool FinishGameOver(LevelReport& report, double timeoutGameSeconds);

  Session& s_;
  Bot& bot_;
  Skill skill_;
  Observer observer_;
  Perception perception_;
  vx::Random noise_;
  float aimNoise_;  // world units
  int reactionFrames_;
  struct Decision {
    int due;  // frame at which the finger acts on it
    float x;
  };
  std::deque<Decision> pending_;
  float aimError_ = 0.f, lastChoice_ = 0.f;
  bool aimed_ = false;
  int frame_ = 0;
  float target_ = 0.f;
  BotView lastView_;
};

// The protocol's play_level for this session (ScriptRunner::levelPlayer): the named bot plays the
// current level from the home screen to the next level's; empty on success, else why not.
std::function<std::string(const std::string& bot, double gameTimeout, nlohmann::json& report)> LevelPlayer(
    Session& session);

}  // namespace vexa::bot
