#pragma once
// How well a bot plays, in the units people are measured in: how late the finger reacts, how far
// off the finger lands on the phone, and how the road is read (gates misread now and then, a trap
// noticed late, how far ahead the eye goes).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vexa::bot {

// A 6.1-inch phone held in portrait (19.5:9): its screen is about 64.9 mm wide, and one screen
// width of drag steers the crowd 9.6 units.
inline constexpr double kPhoneWidthMm = 64.9;
inline constexpr double kSteeringUnitsPerScreen = 9.6;

struct Skill {
  // The default is the bot at its best, as `vexa-sim play` drives it; the presets are people.
  std::string name = "perfect";
  // Real milliseconds between seeing the road and the finger acting on it.
  double reactionMs = 0.0;
  // Spread (standard deviation, mm on the phone's screen) of where each move of the finger lands
  // off where it was meant to.
  double steeringErrorMm = 0.0;
  // Chance that a gate's two sides are read the wrong way round.
  double misreadChance = 0.0;
  // Chance that a trap is only noticed once it is kLateTrapSeconds of running away.
  double lateTrapChance = 0.0;
  // How far ahead the road is read, in real seconds of running.
  double lookAheadSeconds = 5.0;

  // Frames of 1/60 s the reaction takes, rounded.
  int ReactionFrames() const;
  // The steering error in world units across the road.
  float SteeringErrorUnits() const;
  // The knobs as text, e.g. "reaction=250ms,error=2.5mm,misread=0.05,late=0.15,look=3.5s".
  std::string Knobs() const;

  nlohmann::json ToJson() const;
  // Missing knobs stay as they are.
  void Read(const nlohmann::json& j);
};

// A trap noticed late is seen this many real seconds before the crowd reaches it.
inline constexpr double kLateTrapSeconds = 1.0;

// "novice", "median", "expert" (people, slowest to quickest) or "perfect" (no delay, no error).
std::optional<Skill> SkillNamed(std::string_view name);
std::vector<std::string> SkillNames();

}  // namespace vexa::bot
