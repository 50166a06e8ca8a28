#pragma once
// What a career tells beyond single levels, on the career's own clock (real seconds: play, menus
// and advertisements): how far it got after 5, 10, 30 and 60 minutes, its losing streaks and
// skipped levels, and when it first bought an upgrade, unlocked a costume and opened a gift.
#include <vector>

#include <nlohmann/json.hpp>

namespace vexa::balance {

inline constexpr int kFunnelMinutes[] = {5, 10, 30, 60};

// One career's attempts, in order of level and attempt: its figures as JSON.
nlohmann::json CareerFigures(const std::vector<const nlohmann::json*>& runs, int firstLevel);

// The careers' figures summed up: the funnel and the means, each with a bootstrap interval.
nlohmann::json CareerTotals(const std::vector<nlohmann::json>& careers);

}  // namespace vexa::balance
