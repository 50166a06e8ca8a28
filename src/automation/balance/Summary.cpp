/*
 * Groups attempt records by tuning name, then by level and by seed, and folds each group into JSON
 * that SummaryCsv can flatten into rows. Summarize sorts its own copy of the runs first, and later
 * steps lean on that order: LevelStats finds a career's last wallet by overwriting, and
 * CareerFigures receives each career by level and attempt. Int, Seed and the JSON lookups throw on
 * malformed records; FromJson turns that into nullopt and a reason, while Summarize lets it reach
 * the caller. Figures that have no values travel as null and end as empty CSV cells.
 */
#include "automation/balance/Summary.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "automation/balance/CareerStats.h"
#include "automation/balance/Intervals.h"
#include "platform/core/CheckedMath.h"
#include "platform/storage/BoundedJson.h"
#include "progression/TuningTable.h"

namespace vexa::balance {

using nlohmann::json;

namespace {

// Runs and settings may come from another host's shard: whole numbers are read only when they
// are whole and fit, never through a float-to-int conversion.
int Int(const json& v) {
  // The message quotes at most 40 characters of the offending value, so a large object in its
  // place does not flood the error text.
  if (const auto i = vx::JsonToInt(v)) return *i;
  throw std::runtime_error("a whole number was expected, not " + v.dump().substr(0, 40));
}

std::uint64_t Seed(const json& v) {
  // The unsigned test comes first so that seeds above the signed 64-bit range are kept. Other
  // numbers go through the signed reading, where a negative one is refused.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (const auto i = vx::JsonToInt64(v); i && *i >= 0) return static_cast<std::uint64_t>(*i);
  throw std::runtime_error("a seed was expected, not " + v.dump().substr(0, 40));
}

// These names give LevelStats its preset zeros and SummaryCsv its deaths_ columns, in this order.
const char* const kCauses[] = {"enemyShot", "trap", "box", "gate", "crash"};
const char* const kUpgrades[] = {"power", "fireRate", "health"};
// The per-career means of a level that the CSV carries.
const char* const kPerCareer[] = {"minutes", "upgrades", "costumes", "gifts", "interstitials", "videos"};

// Four decimals: enough to read, and the same text whatever order the sums ran in.
double Round(double v) { return std::round(v * 1e4) / 1e4; }

// No value becomes null rather than 0, so a level nobody won shows no winning time instead of an
// instant one.
json Number(std::optional<double> v) { return v ? json(Round(*v)) : json(nullptr); }

double Mean(const std::vector<double>& v) {
  // An empty list gives 0, which looks like a real mean; a caller that must tell the two apart
  // checks for empty first, as LevelStats does for crowdAtFinish.
  if (v.empty()) return 0.0;
  double s = 0.0;
  for (double x : v) s += x;
  return s / static_cast<double>(v.size());
}

json Spread(const std::vector<double>& v) {
  return {{"median", Number(Percentile(v, 0.5))}, {"p10", Number(Percentile(v, 0.1))}, {"p90", Number(Percentile(v, 0.9))}};
}

// `any` marks whether a price has been seen, so a real price of 0 can be the cheapest. A wallet
// with an empty price list also gives 0.
int CheapestPrice(const json& wallet) {
  int best = 0;
  bool any = false;
  for (const auto& [name, price] : wallet.at("prices").items()) {
    const int p = Int(price);
    if (!any || p < best) best = p;
    any = true;
  }
  return best;
}

// Both ends of a band are inclusive and the first match wins, so where bands overlap the earlier
// one applies. The pointer refers into `bands` and is valid only as long as that vector is
// unchanged.
const Band* BandOf(const std::vector<Band>& bands, int level) {
  for (const Band& b : bands)
    if (level >= b.fromLevel && (b.toLevel == 0 || level <= b.toLevel)) return &b;
  return nullptr;
}

// Per career: the sum over its attempts at a level of what `of` reads from each.
std::vector<double> PerCareer(const std::vector<const json*>& runs, const std::function<double(const json&)>& of) {
  // The map yields one value per career in ascending seed order. That order matters because
  // BootstrapMean picks values by index from a fixed sequence. Attempts worth 1 and 2 for seed 1
  // and 5 for seed 2 give {3, 5}.
  std::map<std::uint64_t, double> sums;
  for (const json* r : runs) sums[Seed(r->at("seed"))] += of(*r);
  std::vector<double> v;
  for (const auto& [seed, x] : sums) v.push_back(x);
  return v;
}

json EstimateJson(const std::vector<double>& v) {
  const auto e = BootstrapMean(v);
  if (!e) return nullptr;
  return {{"mean", Round(e->mean)}, {"low", Round(e->low)}, {"high", Round(e->high)}};
}

// What a level's visits and attempts showed and paid, per career (means with intervals).
json PerLevel(const std::vector<const json*>& runs) {
  // A missing shop or key reads as 0, so the career still weighs in the mean instead of dropping
  // out of it. A boolean counts as 1 or 0, which makes its sum the number of attempts where it was
  // set.
  auto shop = [](const char* key) {
    return [key](const json& r) {
      const json v = r.value("shop", json::object()).value(key, json(0));
      return v.is_boolean() ? (v.get<bool>() ? 1.0 : 0.0) : v.get<double>();
    };
  };
  auto ads = [](const char* key) {
    return [key](const json& r) { return r.contains("ads") ? r.at("ads").value(key, 0.0) : 0.0; };
  };
  json videos = json::object();
  for (const char* purpose : {"tripledGems", "purpleBoxes", "upgradeHealth", "upgradePower"})
    videos[purpose] = EstimateJson(PerCareer(runs, [purpose](const json& r) {
      return r.contains("ads") ? r.at("ads").value("rewarded", json::object()).value(purpose, 0.0) : 0.0;
    }));
  // Time spent is the span between the two clock readings, in minutes: from 90 to 210 seconds adds
  // 2. Summing the spans of a career's attempts gives its whole stay at the level.
  return {{"minutes", EstimateJson(PerCareer(runs, [](const json& r) {
             return (r.value("clock", 0.0) - r.value("clockFrom", 0.0)) / 60.0;
           }))},
          {"upgrades", EstimateJson(PerCareer(runs, [&](const json& r) {
             return shop("upgradesBought")(r) + shop("freeUpgrades")(r);
           }))},
          {"costumes", EstimateJson(PerCareer(runs, shop("costumesUnlocked")))},
          {"gifts", EstimateJson(PerCareer(runs, shop("giftOpened")))},
          {"interstitials", EstimateJson(PerCareer(runs, ads("interstitials")))},
          {"videos", EstimateJson(PerCareer(runs, ads("videos")))},
          {"videosByPurpose", videos}};
}

// Needs at least one run, since it divides by the number of attempts and of careers; Summarize
// creates a level's list only when it has a run to put in it. The runs must also be in attempt
// order within each seed.
json LevelStats(const SummarySettings& settings, int level, const std::vector<const json*>& runs) {
  // Sets of seeds, so that `cleared` is a share of careers and not of attempts: if 3 of 4 careers
  // win at some point it is 0.75, however many tries they took.
  std::set<std::uint64_t> careers, cleared;
  std::vector<double> seconds, secondsWon, realWon, finish, maxCrowd, earned, banked;
  int skipped = 0;
  std::map<std::string, int> deaths;
  // Known causes start at 0 so that they appear in the result even when nobody died of them.
  for (const char* c : kCauses) deaths[c] = 0;
  // The wallet after each career's last attempt at the level.
  std::map<std::uint64_t, const json*> last;
  int wins = 0;
  bool bonus = false;
  for (const json* r : runs) {
    const auto seed = Seed(r->at("seed"));
    careers.insert(seed);
    bonus = bonus || r->value("bonus", false);
    const bool won = r->at("won").get<bool>();
    seconds.push_back(r->at("seconds").get<double>());
    maxCrowd.push_back(r->at("maxCrowd").get<double>());
    earned.push_back(r->at("gems").get<double>());
    banked.push_back(r->at("gemsBanked").get<double>());
    // A cause outside kCauses gets its own entry here, starting from the 0 that operator[]
    // creates. It shows in the JSON but has no CSV column.
    for (const auto& [cause, n] : r->at("deaths").items()) deaths[cause] = vx::SaturatingAdd(deaths[cause], Int(n));
    skipped += r->value("skipped", false) ? 1 : 0;
    // The winning figures come from won attempts alone, so these lists may stay empty and their
    // percentiles become null. realSeconds is optional in a record, so realWon may be shorter than
    // secondsWon.
    if (won) {
      ++wins;
      cleared.insert(seed);
      secondsWon.push_back(r->at("seconds").get<double>());
      if (r->contains("realSeconds")) realWon.push_back(r->at("realSeconds").get<double>());
      finish.push_back(r->at("runnersAtFinish").get<double>());
    }
    // Each attempt overwrites the one before it, so the sorted order is what leaves the last
    // attempt here.
    last[seed] = r;
  }
  const double attempts = static_cast<double>(runs.size());
  json perAttempt = json::object();
  for (const auto& [cause, n] : deaths) perAttempt[cause] = Round(n / attempts);

  std::map<std::string, std::vector<double>> after;
  // One wallet per career goes into these means, so a career that needed three attempts weighs no
  // more than one that needed a single attempt.
  for (const auto& [seed, r] : last) {
    const json& w = r->at("after");
    after["gems"].push_back(w.at("gems").get<double>());
    after["purpleBoxes"].push_back(w.at("purpleBoxes").get<double>());
    after["costumes"].push_back(w.at("costumes").get<double>());
    after["nextPrice"].push_back(CheapestPrice(w));
    for (const char* u : kUpgrades) after[u].push_back(w.at("upgrades").at(u).get<double>());
  }
  json wallet = json::object();
  for (const auto& [k, v] : after) wallet[k] = Round(Mean(v));

  const double winRate = wins / attempts;
  // The interval shows how little a few attempts settle: 7 wins in 10 give a rate of 0.7 but a
  // range of about 0.397 to 0.892.
  const auto [low, high] = WilsonInterval(wins, static_cast<int>(runs.size()));
  json s{{"level", level},
         {"bonus", bonus},
         {"careers", careers.size()},
         {"attempts", runs.size()},
         {"wins", wins},
         {"winRate", Round(winRate)},
         {"winRateInterval", {Round(low), Round(high)}},
         {"skipped", skipped},
         {"cleared", Round(static_cast<double>(cleared.size()) / static_cast<double>(careers.size()))},
         {"seconds", Spread(seconds)},
         {"secondsWon", Spread(secondsWon)},
         {"realSecondsWon", Spread(realWon)},
         {"crowdAtFinish", {{"median", Number(Percentile(finish, 0.5))},
                            {"mean", finish.empty() ? json(nullptr) : json(Round(Mean(finish)))}}},
         {"maxCrowd", Round(Mean(maxCrowd))},
         {"deaths", deaths},
         {"deathsPerAttempt", perAttempt},
         {"gemsEarned", Round(Mean(earned))},
         {"gemsBanked", Round(Mean(banked))},
         {"after", wallet},
         {"perCareer", PerLevel(runs)},
         {"band", nullptr},
         {"flag", nullptr}};
  // Bonus levels are meant to be a sure win: no band applies to them.
  if (const Band* b = BandOf(settings.bands, level); b && !bonus) {
    s["band"] = {b->low, b->high};
    // The unrounded rate is compared, and strictly, so a rate exactly on an edge gets no flag.
    // With a band of 0.7 to 0.9, 13 wins in 20 (0.65) is "hard" and 14 in 20 is not.
    if (winRate < b->low) s["flag"] = "hard";
    if (winRate > b->high) s["flag"] = "easy";
  }
  return s;
}

}  // namespace

std::optional<std::vector<Band>> ParseBands(const std::string& text, std::string* why) {
  // TO may be empty but its dash may not: "11-:0.4-0.8" gives fromLevel 11 and toLevel 0, meaning
  // no end. Being static, the pattern is compiled once.
  static const std::regex one(R"(^\s*(\d+)\s*-\s*(\d*)\s*:\s*([0-9.]+)\s*-\s*([0-9.]+)\s*$)");
  std::vector<Band> bands;
  std::stringstream in(text);
  // Each comma-separated part must match on its own, and one refused part rejects the whole text.
  // Empty text yields no parts and falls through to the "no band given" case.
  for (std::string part; std::getline(in, part, ',');) {
    std::smatch m;
    auto fail = [&](const std::string& reason) -> std::optional<std::vector<Band>> {
      if (why) *why = "\"" + part + "\": " + reason;
      return std::nullopt;
    };
    if (!std::regex_match(part, m, one)) return fail("a band reads FROM-TO:LOW-HIGH, e.g. 1-10:0.7-0.9 (TO may be left out)");
    Band b;
    b.fromLevel = std::stoi(m[1].str());
    b.toLevel = m[2].str().empty() ? 0 : std::stoi(m[2].str());
    // The pattern accepts any mix of digits and dots, so a lone "." gets this far and makes stod
    // throw.
    try {
      b.low = std::stod(m[3].str());
      b.high = std::stod(m[4].str());
    } catch (const std::exception&) {
      return fail("the win rates are not numbers");
    }
    if (b.fromLevel < 1 || (b.toLevel != 0 && b.toLevel < b.fromLevel)) return fail("levels need 1 <= FROM <= TO");
    if (b.low < 0.0 || b.high > 1.0 || b.low > b.high) return fail("win rates need 0 <= LOW <= HIGH <= 1");
    bands.push_back(b);
  }
  if (bands.empty()) {
    if (why) *why = "no band given";
    return std::nullopt;
  }
  return bands;
}

// An open band end is written as null, which FromJson turns back into 0; the two functions must
// change together for settings to survive the round trip.
json SummarySettings::ToJson() const {
  json b = json::array();
  for (const Band& x : bands)
    b.push_back({{"levels", {x.fromLevel, x.toLevel == 0 ? json(nullptr) : json(x.toLevel)}}, {"winRate", {x.low, x.high}}});
  json t = json::array();
  for (const Tuning& x : tunings) t.push_back({{"name", x.name}, {"values", x.values}});
  return {{"levels", {firstLevel, lastLevel}}, {"seeds", {firstSeed, lastSeed}}, {"policy", policy},
          {"skill", skill}, {"bot", bot}, {"ads", ads}, {"attempts", attempts}, {"bands", b}, {"tunings", t},
          {"player", player}, {"targets", targets}};
}

// One try block covers every lookup, so a missing key, a wrong type or a number Int or Seed
// refuses all end as nullopt with the exception's text in `why`. No half-filled settings are
// returned.
std::optional<SummarySettings> SummarySettings::FromJson(const json& j, std::string* why) {
  try {
    SummarySettings s;
    s.firstLevel = Int(j.at("levels").at(0));
    s.lastLevel = Int(j.at("levels").at(1));
    s.firstSeed = Seed(j.at("seeds").at(0));
    s.lastSeed = Seed(j.at("seeds").at(1));
    s.policy = j.at("policy").get<std::string>();
    s.skill = j.at("skill").get<std::string>();
    s.bot = j.at("bot").get<std::string>();
    // ads, player and targets fall back to empty when absent, unlike the keys read with at(),
    // which are required.
    s.ads = j.value("ads", std::string());
    s.attempts = Int(j.at("attempts"));
    s.player = j.value("player", json::object());
    s.targets = j.value("targets", json::object());
    for (const json& b : j.at("bands"))
      s.bands.push_back({Int(b.at("levels").at(0)), b.at("levels").at(1).is_null() ? 0 : Int(b.at("levels").at(1)),
                         b.at("winRate").at(0).get<double>(), b.at("winRate").at(1).get<double>()});
    for (const json& t : j.at("tunings")) s.tunings.push_back({t.at("name").get<std::string>(), t.at("values")});
    return s;
  } catch (const std::exception& e) {
    if (why) *why = e.what();
    return std::nullopt;
  }
}

// Takes its own copy because it sorts. For {10, 20, 40} and p = 0.9 the position is 0.9 * 2 = 1.8,
// so the result lies 0.8 of the way from 20 to 40, which is 36.
std::optional<double> Percentile(std::vector<double> values, double p) {
  // Must come before the position is computed: size() - 1 on an empty vector would wrap to a huge
  // number.
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  const double pos = std::clamp(p, 0.0, 1.0) * static_cast<double>(values.size() - 1);
  const auto lo = static_cast<std::size_t>(std::floor(pos));
  // At p = 1 `lo` is already the last index, and the cap stops `hi` from reading past the end.
  const std::size_t hi = std::min(lo + 1, values.size() - 1);
  return values[lo] + (values[hi] - values[lo]) * (pos - static_cast<double>(lo));
}

void SortRuns(const SummarySettings& settings, std::vector<json>& runs) {
  std::map<std::string, std::size_t> order;
  for (std::size_t i = 0; i < settings.tunings.size(); ++i) order[settings.tunings[i].name] = i;
  auto key = [&](const json& r) {
    // A run whose tuning is not in the settings gets a position after all the listed ones, so it
    // sorts last.
    const auto it = order.find(r.at("tuning").get<std::string>());
    return std::make_tuple(it == order.end() ? order.size() : it->second, Seed(r.at("seed")),
                           Int(r.at("level")), Int(r.at("attempt")));
  };
  std::stable_sort(runs.begin(), runs.end(), [&](const json& a, const json& b) { return key(a) < key(b); });
}

json Summarize(const SummarySettings& settings, std::vector<json> runs) {
  // Sorting has to finish before the grouping below, which keeps pointers into `runs`; moving or
  // adding elements afterwards would leave those pointers on the wrong records or dangling.
  SortRuns(settings, runs);

  json tunings = json::array();
  std::map<int, std::map<std::string, double>> rates;  // level -> tuning -> win rate
  for (const Tuning& t : settings.tunings) {
    std::map<int, std::vector<const json*>> byLevel;
    // Runs are picked by tuning name, so those of a tuning absent from the settings are left out
    // of all the figures.
    for (const json& r : runs)
      if (r.at("tuning") == t.name) byLevel[Int(r.at("level"))].push_back(&r);
    json levels = json::array();
    for (const auto& [level, list] : byLevel) {
      json s = LevelStats(settings, level, list);
      rates[level][t.name] = s.at("winRate").get<double>();
      levels.push_back(std::move(s));
    }
    // Runs are sorted by seed, level and attempt: each career's in its order.
    std::map<std::uint64_t, std::vector<const json*>> bySeed;
    for (const json& r : runs)
      if (r.at("tuning") == t.name) bySeed[Seed(r.at("seed"))].push_back(&r);
    std::vector<json> careers;
    for (const auto& [seed, list] : bySeed) careers.push_back(CareerFigures(list, settings.firstLevel));
    json totals = CareerTotals(careers);
    tunings.push_back({{"name", t.name},
                       {"values", t.values},
                       {"levels", std::move(levels)},
                       {"careers", careers},
                       {"totals", std::move(totals)}});
  }

  // Where the files disagree most on how often a level is won.
  json differences = json::array();
  if (settings.tunings.size() >= 2) {
    std::vector<std::pair<double, int>> spread;
    for (const auto& [level, byTuning] : rates) {
      // A level counts only if every tuning has runs there, since a spread over some of them would
      // not compare the same set.
      if (byTuning.size() != settings.tunings.size()) continue;
      // Starting from the opposite ends of 0 to 1 lets the first rate set both. Rates of 0.5, 0.8
      // and 0.6 give a spread of 0.3.
      double lo = 1.0, hi = 0.0;
      for (const auto& [name, r] : byTuning) {
        lo = std::min(lo, r);
        hi = std::max(hi, r);
      }
      spread.push_back({Round(hi - lo), level});
    }
    // Largest spread first, and the lower level first on a tie, so the order is fully determined
    // before the list is cut to ten.
    std::sort(spread.begin(), spread.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    for (std::size_t i = 0; i < spread.size() && i < 10; ++i)
      differences.push_back({{"level", spread[i].second}, {"spread", spread[i].first}, {"winRate", rates[spread[i].second]}});
  }
  // What each remote key means, so that a report names what a file changed.
  json keys = json::object();
  // Whole-number defaults are cast to int so that they print without a decimal part.
  for (const auto& v : kTuningTable)
    keys[v.remoteKey] = {{"meaning", v.meaning}, {"default", v.isFloat ? json(Round(v.defaultValue))
                                                                         : json(static_cast<int>(v.defaultValue))}};
  return {{"settings", settings.ToJson()},
          {"tunings", std::move(tunings)},
          {"differences", std::move(differences)},
          {"keys", std::move(keys)}};
}

// The header and the rows are written separately, so a new column must go into both at the same
// position.
std::string SummaryCsv(const json& summary) {
  std::ostringstream out;
  // Strings are written bare, without the quotes dump() would add, and null becomes an empty cell.
  auto cell = [](const json& v) -> std::string {
    if (v.is_null()) return "";
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
  };
  out << "tuning,level,bonus,careers,attempts,wins,winRate,cleared,seconds_median,seconds_p10,seconds_p90,"
         "secondsWon_median,crowdAtFinish_median,crowdAtFinish_mean,maxCrowd";
  for (const char* c : kCauses) out << ",deaths_" << c;
  out << ",gemsEarned,gemsBanked,gems,purpleBoxes,power,fireRate,health,costumes,nextPrice,winRate_low,winRate_high,"
         "skipped,realSecondsWon_median";
  for (const char* k : kPerCareer) out << ',' << k << "_mean";
  out << ",flag\n";
  for (const json& t : summary.at("tunings"))
    for (const json& l : t.at("levels")) {
      std::string name = t.at("name").get<std::string>();
      // A name holding a comma, quote or newline would break the row, so it is quoted and its
      // inner quotes doubled: a"b,c becomes "a""b,c".
      if (name.find_first_of(",\"\n") != std::string::npos) {
        std::string q = "\"";
        for (char ch : name) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        name = q + "\"";
      }
      out << name << ',' << l.at("level") << ',' << (l.at("bonus").get<bool>() ? 1 : 0) << ',' << l.at("careers") << ','
          << l.at("attempts") << ',' << l.at("wins") << ',' << cell(l.at("winRate")) << ',' << cell(l.at("cleared"))
          << ',' << cell(l.at("seconds").at("median")) << ',' << cell(l.at("seconds").at("p10")) << ','
          << cell(l.at("seconds").at("p90")) << ',' << cell(l.at("secondsWon").at("median")) << ','
          << cell(l.at("crowdAtFinish").at("median")) << ',' << cell(l.at("crowdAtFinish").at("mean")) << ','
          << cell(l.at("maxCrowd"));
      for (const char* c : kCauses) out << ',' << l.at("deaths").value(c, 0);
      out << ',' << cell(l.at("gemsEarned")) << ',' << cell(l.at("gemsBanked"));
      // This order has to match the names after gemsBanked in the header; a wallet figure that is
      // absent leaves its cell empty, so the columns after it stay in place.
      for (const char* k : {"gems", "purpleBoxes", "power", "fireRate", "health", "costumes", "nextPrice"})
        out << ',' << cell(l.at("after").contains(k) ? l.at("after").at(k) : json(nullptr));
      // These later columns are read with fallbacks, so a summary without the interval, skipped,
      // realSecondsWon or perCareer keys still gives a full-width row with empty cells.
      const json interval = l.value("winRateInterval", json::array({nullptr, nullptr}));
      out << ',' << cell(interval.at(0)) << ',' << cell(interval.at(1)) << ',' << cell(l.value("skipped", json()))
          << ',' << cell(l.value("realSecondsWon", json::object()).value("median", json()));
      const json per = l.value("perCareer", json::object());
      for (const char* k : kPerCareer) out << ',' << cell(per.value(k, json::object()).value("mean", json()));
      out << ',' << cell(l.at("flag")) << '\n';
    }
  return out.str();
}

}  // namespace vexa::balance
