#include "automation/bot/Bot.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "automation/bot/Planner.h"
#include "crowd/roadTile.h"

namespace vexa::bot {

namespace {

constexpr float kLimit = roadTile::kCentreLimit;
constexpr float kCommit = 2.f;  // how much better a new plan must look to switch to it

class SteerBot final : public Bot {
 public:
  const char* name() const override { return "steer"; }
  float TargetX(const BotView& view) override {
    if (view.status != GameStatus::Playing) return view.centre.x;
    Plan plan(view);
    float best = view.centre.x, bestScore = -1e30f;
    // Coarse, then fine around the best: the fine steps reach half way to the next coarse one.
    std::array<float, 27> coarse;
    for (int i = 0; i <= 25; ++i) coarse[static_cast<std::size_t>(i)] = -kLimit + 0.3f * static_cast<float>(i);
    coarse[26] = kLimit;
    for (float& x : coarse) x = std::clamp(x, -kLimit, kLimit);
    plan.Choose(coarse, best, bestScore);
    std::array<float, 7> fine;
    std::size_t n = 0;
    for (float d : {-0.15f, -0.1f, -0.05f, 0.05f, 0.1f, 0.15f}) fine[n++] = std::clamp(best + d, -kLimit, kLimit);
    fine[n] = std::clamp(view.centre.x, -kLimit, kLimit);
    plan.Choose(fine, best, bestScore);
    // Keep the last choice unless the new one is clearly better: no dithering between equals.
    if (hasLast_ && std::fabs(last_ - best) > 0.05f && plan.Bound(last_) >= bestScore - kCommit &&
        plan.Score(last_) >= bestScore - kCommit)
      best = last_;
    last_ = best;
    hasLast_ = true;
    return best;
  }

 private:
  float last_ = 0.f;
  bool hasLast_ = false;
};

class StraightBot final : public Bot {
 public:
  const char* name() const override { return "straight"; }
  float TargetX(const BotView&) override { return 0.f; }
  bool looks() const override { return false; }
};

}  // namespace

float ScorePosition(const BotView& view, float x) { return Plan(view).Score(x); }

std::unique_ptr<Bot> MakeBot(std::string_view name) {
  if (name == "steer") return std::make_unique<SteerBot>();
  if (name == "straight") return std::make_unique<StraightBot>();
  return nullptr;
}

std::vector<std::string> BotNames() { return {"steer", "straight"}; }

}  // namespace vexa::bot
