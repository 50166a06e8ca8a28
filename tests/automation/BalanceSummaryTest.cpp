// The balance statistics on a small set of hand-made runs, each figure worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>

#include "automation/balance/CareerStats.h"
#include "automation/balance/Intervals.h"
#include "automation/balance/Summary.h"

namespace vexa::test {
namespace {

using nlohmann::json;
using namespace vexa::balance;

// Builds one attempt's record. The wallet figures come from the seed so that averages over two
// careers can be worked out by hand: costumes 1 and 2 average 1.5, power 2 and 3 average 2.5. The
// cheapest price is health at 100 times the seed, as long as that stays under 225.
json Run(const std::string& tuning, int seed, int level, int attempt, bool won, double seconds, int finish,
         json deaths, double gems, int banked, int walletGems, bool bonus = false) {
  // A lost attempt has no runners at the finish whatever the caller passes, while maxCrowd follows
  // finish in both cases.
  return {{"tuning", tuning}, {"seed", seed}, {"level", level}, {"attempt", attempt}, {"won", won},
          {"bonus", bonus}, {"seconds", seconds}, {"runnersAtFinish", won ? finish : 0}, {"maxCrowd", finish + 2},
          {"deaths", std::move(deaths)}, {"gems", gems}, {"gemsBanked", banked},
          {"after", {{"gems", walletGems}, {"purpleBoxes", seed * 10}, {"costumes", seed},
                     {"upgrades", {{"power", seed + 1}, {"fireRate", 3}, {"health", 1}}},
                     {"prices", {{"power", 300}, {"fireRate", 225}, {"health", 100 * seed}}}}}};
}

// Levels 1-3 and seeds 1-2 span everything in Fixture. The bands are dereferenced unchecked, so
// kDefaultBands has to parse.
SummarySettings Settings(std::vector<std::string> tunings) {
  SummarySettings s;
  s.firstLevel = 1;
  s.lastLevel = 3;
  s.firstSeed = 1;
  s.lastSeed = 2;
  s.bands = *ParseBands(kDefaultBands);
  for (auto& t : tunings) s.tunings.push_back({t, json::object()});
  return s;
}

// Two careers of the shipped tuning over levels 1-3 (3 a bonus level, played by seed 1 only),
// and one attempt of a second file.
std::vector<json> Fixture() {
  // Each career starts from 300 gems and its wallet grows by what it banks: 305, 325, 355, 367 for
  // seed 1. Seed 2 never wins level 2, which keeps the share of careers that cleared a level apart
  // from the share of attempts won.
  return {
      Run("shipped", 1, 1, 1, false, 10, 0, {{"box", 2}}, 5, 5, 305),
      Run("shipped", 1, 1, 2, true, 30, 4, json::object(), 20, 20, 325),
      Run("shipped", 1, 2, 1, true, 40, 6, json::object(), 30, 30, 355),
      Run("shipped", 1, 3, 1, true, 25, 9, json::object(), 12, 12, 367, true),
      Run("shipped", 2, 1, 1, true, 20, 8, json::object(), 10, 10, 310),
      Run("shipped", 2, 2, 1, false, 12, 0, {{"trap", 3}, {"box", 1}}, 2, 2, 312),
      Run("shipped", 2, 2, 2, false, 14, 0, {{"trap", 1}}, 3, 3, 315),
      Run("shipped", 2, 2, 3, false, 16, 0, {{"gate", 2}}, 4, 4, 319),
      Run("traps.json", 1, 1, 1, false, 8, 0, {{"trap", 3}}, 1, 1, 301),
  };
}

// Picks the tuning by its position in the settings but the level by its number, since a level
// nobody played has no row. The result refers into the summary, which must outlive it.
const json& Level(const json& summary, std::size_t tuning, int level) {
  for (const json& l : summary.at("tunings").at(tuning).at("levels"))
    if (l.at("level") == level) return l;
  throw std::runtime_error("no level");
}

TEST(BalanceSummary, FiguresOfEachLevelMatchTheHandWorkedOnes) {
  const json s = Summarize(Settings({"shipped", "traps.json"}), Fixture());
  const json& one = Level(s, 0, 1);
  EXPECT_EQ(one.at("careers"), 2);
  EXPECT_EQ(one.at("attempts"), 3);
  EXPECT_EQ(one.at("wins"), 2);
  // 2 wins in 3 attempts, rounded to four decimals; the exact comparison holds only with that
  // rounding.
  EXPECT_DOUBLE_EQ(one.at("winRate").get<double>(), 0.6667);
  // Counts careers, not attempts: seed 1 lost once before winning, yet both careers got through,
  // so 2 / 2.
  EXPECT_DOUBLE_EQ(one.at("cleared").get<double>(), 1.0);
  // Seconds of every attempt: 10, 20, 30; of the wins: 20, 30.
  EXPECT_EQ(one.at("seconds"), (json{{"median", 20.0}, {"p10", 12.0}, {"p90", 28.0}}));
  // With two values the 10% rank is 0.1 * (2 - 1) = 0.1, so p10 is 20 + 0.1 * 10 = 21.
  EXPECT_EQ(one.at("secondsWon"), (json{{"median", 25.0}, {"p10", 21.0}, {"p90", 29.0}}));
  // Only the wins count, 4 and 8 runners. The lost attempt's 0 would pull the mean down to 4.
  EXPECT_EQ(one.at("crowdAtFinish"), (json{{"median", 6.0}, {"mean", 6.0}}));
  EXPECT_EQ(one.at("deaths").at("box"), 2);
  EXPECT_DOUBLE_EQ(one.at("deathsPerAttempt").at("box").get<double>(), 0.6667);
  EXPECT_DOUBLE_EQ(one.at("gemsEarned").get<double>(), 11.6667);  // (5 + 20 + 10) / 3
  // The wallet after each career's last attempt: 325 and 310; cheapest prices 100 and 200.
  EXPECT_DOUBLE_EQ(one.at("after").at("gems").get<double>(), 317.5);
  EXPECT_DOUBLE_EQ(one.at("after").at("nextPrice").get<double>(), 150.0);
  EXPECT_DOUBLE_EQ(one.at("after").at("power").get<double>(), 2.5);
  EXPECT_DOUBLE_EQ(one.at("after").at("costumes").get<double>(), 1.5);
  EXPECT_EQ(one.at("flag"), "hard");  // 0.67 is under the 0.7 of levels 1-10

  const json& two = Level(s, 0, 2);
  EXPECT_EQ(two.at("attempts"), 4);
  EXPECT_DOUBLE_EQ(two.at("winRate").get<double>(), 0.25);
  EXPECT_DOUBLE_EQ(two.at("cleared").get<double>(), 0.5);
  // 12, 14, 16, 40.
  EXPECT_EQ(two.at("seconds"), (json{{"median", 15.0}, {"p10", 12.6}, {"p90", 32.8}}));
  // Causes that killed nobody are still listed, with 0. The traps add up over two attempts, 3 + 1.
  EXPECT_EQ(two.at("deaths"), (json{{"box", 1}, {"crash", 0}, {"enemyShot", 0}, {"gate", 2}, {"trap", 4}}));
  EXPECT_DOUBLE_EQ(two.at("deathsPerAttempt").at("trap").get<double>(), 1.0);
  EXPECT_DOUBLE_EQ(two.at("gemsBanked").get<double>(), 9.75);  // (30 + 2 + 3 + 4) / 4

  // A bonus level won every time is what it is for: no band, no flag.
  const json& bonus = Level(s, 0, 3);
  EXPECT_TRUE(bonus.at("bonus").get<bool>());
  EXPECT_EQ(bonus.at("careers"), 1);
  EXPECT_TRUE(bonus.at("flag").is_null());
  EXPECT_TRUE(bonus.at("band").is_null());

  // Only level 1 was played under both files: 0.67 against 0.
  ASSERT_EQ(s.at("differences").size(), 1u);
  EXPECT_EQ(s.at("differences")[0].at("level"), 1);
  EXPECT_DOUBLE_EQ(s.at("differences")[0].at("spread").get<double>(), 0.6667);
}

TEST(BalanceSummary, IntervalsForWinRatesAndMeans) {
  // Wilson's 95% interval, worked out by hand for 5 of 10 and 10 of 10.
  const auto [lo, hi] = WilsonInterval(5, 10);
  EXPECT_NEAR(lo, 0.2366, 1e-4);
  EXPECT_NEAR(hi, 0.7634, 1e-4);
  EXPECT_NEAR(WilsonInterval(10, 10).first, 0.7225, 1e-4);
  EXPECT_DOUBLE_EQ(WilsonInterval(10, 10).second, 1.0);
  EXPECT_EQ(WilsonInterval(0, 0), (std::pair{0.0, 1.0}));
  // The bootstrap: careers all alike settle it; five different ones leave a wide interval around
  // their mean, the same every time.
  const auto same = *BootstrapMean({3, 3, 3});
  EXPECT_EQ(same.low, 3.0);
  EXPECT_EQ(same.high, 3.0);
  const auto spread = *BootstrapMean({1, 2, 3, 4, 10});
  EXPECT_DOUBLE_EQ(spread.mean, 4.0);
  EXPECT_LT(spread.low, 3.0);
  EXPECT_GT(spread.high, 5.5);
  EXPECT_LE(spread.high, 10.0);
  EXPECT_EQ(BootstrapMean({1, 2, 3, 4, 10})->low, spread.low);
  EXPECT_FALSE(BootstrapMean({}));
}

// An attempt on the career's clock (real seconds): the home visit before it began at `from`.
json Attempt(int level, int attempt, bool won, double from, double to, json shop = json::object()) {
  return {{"seed", 1},      {"level", level},         {"attempt", attempt}, {"won", won},
          {"clockFrom", from}, {"clock", to},          {"shop", std::move(shop)},
          {"skipped", !won && attempt == 3},
          {"ads", {{"interstitials", level == 2 ? 1 : 0}, {"videos", 1}, {"rewarded", {{"tripledGems", 1}}}}}};
}

TEST(BalanceSummary, ACareersFunnelStreaksAndFirsts) {
  // Level 1 won at 4 min; level 2 lost three times (skipped) by 9 min; level 3 lost, then won at
  // 12 min with the first costume bought before it; the career ends there.
  const std::vector<json> runs = {
      Attempt(1, 1, true, 0, 240, {{"upgradesBought", 1}}),
      Attempt(2, 1, false, 240, 300, {{"giftOpened", true}}),
      Attempt(2, 2, false, 300, 420),
      Attempt(2, 3, false, 420, 540),
      Attempt(3, 1, false, 540, 660, {{"costumesUnlocked", 1}}),
      Attempt(3, 2, true, 660, 720),
  };
  std::vector<const json*> p;
  for (const json& r : runs) p.push_back(&r);
  const json c = CareerFigures(p, 1);
  // After 5 minutes level 2 is being played; after 10 it has been skipped and 3 is on; after 30
  // the career had ended on level 4.
  EXPECT_EQ(c.at("funnel").at("5"), (json{{"level", 2}, {"ended", false}}));
  EXPECT_EQ(c.at("funnel").at("10"), (json{{"level", 3}, {"ended", false}}));
  EXPECT_EQ(c.at("funnel").at("30"), (json{{"level", 4}, {"ended", true}}));
  EXPECT_EQ(c.at("longestLossStreak"), 4);  // 2, 2, 2 and 3 in a row
  EXPECT_EQ(c.at("skipped"), (json{2}));
  EXPECT_EQ(c.at("firstUpgradeMinute"), 0.0);
  EXPECT_EQ(c.at("firstGiftMinute"), 4.0);
  EXPECT_EQ(c.at("firstCostumeMinute"), 9.0);
  EXPECT_TRUE(c.at("firstFreeUpgradeMinute").is_null());
  EXPECT_EQ(c.at("interstitials"), 3);
  EXPECT_EQ(c.at("videos"), (json{{"tripledGems", 6}}));
  EXPECT_EQ(c.at("minutes"), 12.0);
  const json totals = CareerTotals({c, c});
  EXPECT_EQ(totals.at("funnel")[1].at("level").at("mean"), 3.0);
  EXPECT_EQ(totals.at("funnel")[2].at("careersEnded"), 2);
  EXPECT_EQ(totals.at("firstFreeUpgradeMinute").at("never"), 2);
}

TEST(BalanceSummary, TheSameRunsInAnyOrderGiveTheSameText) {
  // Text is compared rather than values, so the order of keys and rows must not depend on the
  // order of the runs either.
  std::vector<json> runs = Fixture();
  const std::string once = Summarize(Settings({"shipped", "traps.json"}), runs).dump();
  // Reversed, each career's last attempt comes first, so the final wallet has to be found by level
  // and attempt number, not by position.
  std::reverse(runs.begin(), runs.end());
  EXPECT_EQ(Summarize(Settings({"shipped", "traps.json"}), runs).dump(), once);
  std::rotate(runs.begin(), runs.begin() + 4, runs.end());
  EXPECT_EQ(Summarize(Settings({"shipped", "traps.json"}), runs).dump(), once);
  // The CSV must also come out the same from a summary that was written to text and read back.
  EXPECT_EQ(SummaryCsv(Summarize(Settings({"shipped", "traps.json"}), runs)),
            SummaryCsv(json::parse(once)));
}

TEST(BalanceSummary, TheFlagFollowsTheBandOfTheLevel) {
  SummarySettings s = Settings({"shipped"});
  // The second band has no upper level, so it covers level 2 and everything after it.
  s.bands = *ParseBands("1-1:0.1-0.5,2-:0.0-0.2");
  const json out = Summarize(s, Fixture());
  EXPECT_EQ(Level(out, 0, 1).at("flag"), "easy");  // 0.67 over 0.5
  EXPECT_EQ(Level(out, 0, 2).at("flag"), "easy");  // 0.25 over 0.2
  EXPECT_EQ(Level(out, 0, 2).at("band"), (json{0.0, 0.2}));
  s.bands = *ParseBands("2-2:0.2-0.3");
  // The temporary summary lives until the whole expression is evaluated, so the reference Level
  // returns is still valid here.
  EXPECT_TRUE(Level(Summarize(s, Fixture()), 0, 1).at("flag").is_null());  // no band for level 1
  EXPECT_TRUE(Level(Summarize(s, Fixture()), 0, 2).at("flag").is_null());  // 0.25 inside
}

TEST(BalanceSummary, CsvHasOneRowPerTuningAndLevel) {
  const std::string csv = SummaryCsv(Summarize(Settings({"shipped", "traps.json"}), Fixture()));
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 3 + 1);
  EXPECT_NE(csv.find("\nshipped,1,0,2,3,2,0.6667,1.0,20.0,12.0,28.0,25.0,6.0,6.0,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",hard\n"), std::string::npos);
  // Level 1 of shipped: 2 of 3 won (Wilson 0.2077-0.9385), nothing skipped.
  EXPECT_NE(csv.find(",0.2077,0.9385,0,,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",winRate_low,winRate_high,skipped,realSecondsWon_median,minutes_mean,"), std::string::npos);
}

TEST(BalanceSummary, PercentilesInterpolateBetweenRanks) {
  // The values may come unsorted: {3, 1, 2} at 0 gives 1. For five values the 10% rank is 0.1 * 4
  // = 0.4, so 10 + 0.4 * 10 = 14.
  struct Case {
    std::vector<double> values;
    double p, expected;
  } cases[] = {
      {{7}, 0.9, 7}, {{1, 2}, 0.5, 1.5}, {{3, 1, 2}, 0.0, 1}, {{3, 1, 2}, 1.0, 3}, {{10, 20, 30, 40, 50}, 0.1, 14},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(*Percentile(c.values, c.p), c.expected) << c.p;
  // No values give no percentile rather than 0.
  EXPECT_FALSE(Percentile({}, 0.5));
}

TEST(BalanceSummary, BandsReadAndBadOnesSayWhy) {
  const auto b = ParseBands(" 1-10 : 0.7-0.9 , 11- : 0.4-0.8 ");
  ASSERT_TRUE(b);
  ASSERT_EQ(b->size(), 2u);
  EXPECT_EQ((*b)[1].fromLevel, 11);
  // A range left open at the top is read as toLevel 0.
  EXPECT_EQ((*b)[1].toLevel, 0);
  EXPECT_DOUBLE_EQ((*b)[0].high, 0.9);
  // In turn: nothing at all, no rates, rates reversed, a level below 1, levels reversed, a rate
  // above 1, and no numbers.
  for (const char* bad : {"", "1-10", "1-10:0.9-0.7", "0-3:0.1-0.2", "5-3:0.1-0.2", "1-:0.1-1.5", "a-b:c-d"}) {
    std::string why;
    EXPECT_FALSE(ParseBands(bad, &why)) << bad;
    EXPECT_FALSE(why.empty()) << bad;
  }
}

TEST(BalanceSummary, SettingsSurviveTheirJson) {
  SummarySettings s = Settings({"shipped", "traps.json"});
  // One tuning gets a value, so the round trip has to carry more than empty objects.
  s.tunings[1].values = {{"rc_ftl", "1"}};
  const auto back = SummarySettings::FromJson(s.ToJson());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ToJson(), s.ToJson());
  EXPECT_FALSE(SummarySettings::FromJson(json{{"levels", {1}}}));
}

}  // namespace
}  // namespace vexa::test
