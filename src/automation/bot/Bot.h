#pragma once
// Bots that play the game through the pointer, as a player's finger would. A bot only decides
// where the crowd centre should be; the pilot turns that into presses and drags.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "automation/bot/BotView.h"

namespace vexa::bot {

class Bot {
 public:
  virtual ~Bot() = default;
  virtual const char* name() const = 0;
  // The lateral position the crowd centre should take now, within roadTile::kCentreLimit of the middle.
  virtual float TargetX(const BotView& view) = 0;
  // Whether TargetX reads the view; a bot that does not is spared the look at the road.
  virtual bool looks() const { return true; }
};

// "steer": lines the crowd up on the best gate plane, clears a lane through box walls and bins
// (preferring bins with trapped runners) and times its way past traps.
// "straight": keeps the crowd in the middle of the road and only starts the level.
std::unique_ptr<Bot> MakeBot(std::string_view name);
std::vector<std::string> BotNames();

// How good it looks to hold the centre at x for the next stretch of road (higher is better).
// Exposed so tests can check the bot's judgement on a hand-made view.
float ScorePosition(const BotView& view, float x);

}  // namespace vexa::bot
