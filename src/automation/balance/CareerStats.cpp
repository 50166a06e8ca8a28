/*
 * Reduces the attempts of one career to a JSON object of figures, and combines such objects into
 * estimates over many careers. CareerTotals reads the keys CareerFigures writes, so a key renamed
 * in one must be renamed in the other. A null stands for something that never happened and is
 * counted apart, so it does not distort a mean.
 */
#include "automation/balance/CareerStats.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "automation/balance/Intervals.h"

namespace vexa::balance {

using nlohmann::json;

namespace {

double Round(double v) { return std::round(v * 1e4) / 1e4; }

json EstimateJson(const std::vector<double>& v) {
  const auto e = BootstrapMean(v);
  if (!e) return nullptr;
  return {{"mean", Round(e->mean)}, {"low", Round(e->low)}, {"high", Round(e->high)}};
}

// Minutes on the career's clock when a visit of the home screen first did `what`; null if never.
json FirstMinute(const std::vector<const json*>& runs, const char* what) {
  for (const json* r : runs) {
    // A visit may record a flag or a count; true or a number above 0 both mean it happened, and an
    // absent field reads as 0. A visit begun at 90 seconds gives 1.5.
    const json v = r->value("shop", json::object()).value(what, json(0));
    if ((v.is_boolean() && v.get<bool>()) || (v.is_number() && v.get<double>() > 0))
      return Round(r->value("clockFrom", 0.0) / 60.0);
  }
  return nullptr;
}

}  // namespace

// Expects the runs of one career in the order played, each with "won" and "level", which are read
// with at and throw when absent.
json CareerFigures(const std::vector<const json*>& runs, int firstLevel) {
  json skipped = json::array();
  int streak = 0, longest = 0, interstitials = 0;
  json videos = json::object();
  for (const json* r : runs) {
    const bool won = r->at("won").get<bool>();
    // The streak crosses levels, as only a win ends it: loss, loss, win, loss gives a longest
    // streak of 2.
    streak = won ? 0 : streak + 1;
    longest = std::max(longest, streak);
    if (r->value("skipped", false)) skipped.push_back(r->at("level"));
    if (const auto a = r->find("ads"); a != r->end()) {
      interstitials += a->value("interstitials", 0);
      if (const auto rw = a->find("rewarded"); rw != a->end())
        for (const auto& [purpose, n] : rw->items()) videos[purpose] = videos.value(purpose, 0) + n.get<int>();
    }
  }
  // The level a player is on after so many minutes: the next one once a level is won or skipped.
  json funnel = json::object();
  const double end = runs.empty() ? 0.0 : runs.back()->value("clock", 0.0);
  for (int minutes : kFunnelMinutes) {
    int level = firstLevel;
    for (const json* r : runs) {
      // Stops at the first run that ended after the mark. At 10 minutes, with level 3 won at 540 s
      // and level 4 lost at 630 s, the level is 4, set by the win.
      if (r->value("clock", 0.0) > minutes * 60.0) break;
      const bool past = r->at("won").get<bool>() || r->value("skipped", false);
      level = r->at("level").get<int>() + (past ? 1 : 0);
    }
    // "ended" marks a career that stopped before this time, so its level is only where it stopped.
    funnel[std::to_string(minutes)] = {{"level", level}, {"ended", end < minutes * 60.0}};
  }
  const json* first = runs.empty() ? nullptr : runs.front();
  return {{"seed", first ? first->at("seed") : json(nullptr)},
          {"attempts", runs.size()},
          {"lastLevel", runs.empty() ? json(nullptr) : runs.back()->at("level")},
          {"minutes", Round(end / 60.0)},
          {"skipped", skipped},
          {"longestLossStreak", longest},
          {"firstUpgradeMinute", FirstMinute(runs, "upgradesBought")},
          {"firstFreeUpgradeMinute", FirstMinute(runs, "freeUpgrades")},
          {"firstCostumeMinute", FirstMinute(runs, "costumesUnlocked")},
          {"firstGiftMinute", FirstMinute(runs, "giftOpened")},
          {"interstitials", interstitials},
          {"videos", videos},
          {"funnel", funnel}};
}

json CareerTotals(const std::vector<json>& careers) {
  json funnel = json::array();
  for (int minutes : kFunnelMinutes) {
    std::vector<double> levels;
    int ended = 0;
    for (const json& c : careers) {
      const json& f = c.at("funnel").at(std::to_string(minutes));
      levels.push_back(f.at("level").get<double>());
      ended += f.at("ended").get<bool>() ? 1 : 0;
    }
    // The median is the upper of the two middle values when the count is even: levels 3, 5, 6 and
    // 9 give 6.
    std::vector<double> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    funnel.push_back({{"minutes", minutes},
                      {"level", EstimateJson(levels)},
                      {"median", sorted.empty() ? json(nullptr) : json(sorted[sorted.size() / 2])},
                      {"careersEnded", ended}});
  }
  json totals{{"funnel", funnel}};
  // Nulls go into "never" and stay out of the estimate: if 3 of 10 careers bought nothing, the
  // mean covers the other 7. A list, such as the skipped levels, counts by its length.
  auto collect = [&](const char* key) {
    std::vector<double> v;
    int never = 0;
    for (const json& c : careers) {
      const json& x = c.at(key);
      if (x.is_null()) ++never;
      else if (x.is_array()) v.push_back(static_cast<double>(x.size()));
      else v.push_back(x.get<double>());
    }
    totals[key] = {{"estimate", EstimateJson(v)}, {"never", never}};
  };
  for (const char* k : {"minutes", "skipped", "longestLossStreak", "firstUpgradeMinute", "firstFreeUpgradeMinute",
                        "firstCostumeMinute", "firstGiftMinute", "interstitials"})
    collect(k);
  return totals;
}

}  // namespace vexa::balance
