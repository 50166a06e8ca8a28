#pragma once
// How a person reads the road, laid over what the bot sees: now and then a gate's two sides are
// taken the wrong way round, or a trap is noticed only when it is close, and nothing beyond the
// look-ahead is seen. Each gate and trap is judged once, when it first comes into view, so a
// misread stays misread.
#include <cstdint>
#include <unordered_map>

#include "automation/bot/BotView.h"
#include "automation/bot/Skill.h"
#include "platform/core/Random.h"

namespace vexa::bot {

class Perception {
 public:
  Perception(const Skill& skill, std::uint64_t seed);
  // How far down the road the eye reads, in world units, at `speed` units per game second with
  // `timeScale` game seconds per real one.
  float Horizon(float speed, float timeScale) const;
  // Changes the view into what this person takes it to be.
  void Apply(BotView& view, float timeScale);
  // A new level: new gates and traps.
  void Forget() { judged_.clear(); }

 private:
  bool Judge(std::int64_t key, double chance);

  Skill skill_;
  vx::Random random_;
  std::unordered_map<std::int64_t, bool> judged_;  // by place on the road: misread or late
};

}  // namespace vexa::bot
