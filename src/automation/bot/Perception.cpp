/*
 * Bends a BotView in place to match a player's Skill. Horizon limits how far the observer looks,
 * then Apply swaps gate deltas and drops far traps according to verdicts that Judge draws once per
 * key and remembers until Forget.
 */
#include "automation/bot/Perception.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vexa::bot {

namespace {
// Gates and traps never move along the road, so where they stand names them within a level.
std::int64_t Key(int kind, float z) { return static_cast<std::int64_t>(std::lround(z * 16.f)) * 8 + kind; }
// Differs from the trap kinds 0 to 2 and stays below the factor 8 in Key, so a gate and a trap at
// the same z get separate verdicts.
constexpr int kGateKind = 7;
}  // namespace

Perception::Perception(const Skill& skill, std::uint64_t seed) : skill_(skill), random_(seed ^ 0x5bd1e995ull) {}

float Perception::Horizon(float speed, float timeScale) const {
  return std::max(2.f, static_cast<float>(skill_.lookAheadSeconds) * std::max(speed, 0.1f) * timeScale);
}

bool Perception::Judge(std::int64_t key, double chance) {
  if (chance <= 0.0) return false;
  auto [it, fresh] = judged_.try_emplace(key, false);
  if (fresh) it->second = random_.Value() < static_cast<float>(chance);
  return it->second;
}

void Perception::Apply(BotView& view, float timeScale) {
  for (BotView::Gate& g : view.gates)
    if (Judge(Key(kGateKind, g.z), skill_.misreadChance)) std::swap(g.left.delta, g.right.delta);
  const float late = static_cast<float>(kLateTrapSeconds) * std::max(view.speed, 0.1f) * timeScale;
  // Judge comes first in the test so the verdict falls at first sight, even for a trap already
  // close.
  std::erase_if(view.hazards, [&](const BotView::Hazard& h) {
    return Judge(Key(h.kind, h.part.z), skill_.lateTrapChance) && h.part.z - view.centre.z > late;
  });
}

}  // namespace vexa::bot
