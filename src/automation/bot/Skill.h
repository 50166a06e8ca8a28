#pragma once
// How well a bot steers, as three knobs a designer can read: how late it reacts, how far off its
// aim lands, and how far down the road it looks.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::bot {

struct Skill {
  std::string name = "expert";
  // Frames (1/60 s of real time) between seeing the road and the finger acting on it.
  int reactionFrames = 0;
  // Spread (standard deviation, world units) of how far each move lands off the bot's choice.
  float aimNoise = 0.f;
  // How far ahead of the crowd obstacles are seen, in world units.
  float lookAhead = 30.f;
};

// "novice", "median" or "expert" (the bot at its best: no delay, no noise, full look-ahead).
std::optional<Skill> SkillNamed(std::string_view name);
std::vector<std::string> SkillNames();

}  // namespace vexa::bot
