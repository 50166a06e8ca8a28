/*
 * Plays one simulated player through a range of levels and hands out a JSON line per attempt. For
 * each attempt PlayCareer lets the shopper act, reads the wallet, has the pilot play the level,
 * and then adds the new wallet and the advertisements shown. All of them work on one session, so
 * gems and upgrades carry over, and the order of these steps decides what each line means. An
 * empty result means the career covered the range; any other text says why it stopped.
 */
#include "automation/balance/Career.h"

#include <cctype>
#include <memory>

#include "automation/bot/Bot.h"
#include "automation/bot/Pilot.h"
#include "automation/bot/Session.h"
#include "automation/replay/Attempt.h"
#include "automation/replay/Recorder.h"
#include "game/GameManager.h"
#include "platform/services/AdSettings.h"
#include "progression/LevelManager.h"
#include "screens/CostumeManager.h"
#include "screens/PanelManager.h"

namespace vexa::balance {

using nlohmann::json;

namespace {

json Wallet(GameManager& gm) {
  LevelManager& lm = *gm.levelManager;
  int costumes = 0;
  for (int id = 1; id <= CostumeManager::kCostumeCount; ++id)
    costumes += gm.costumeManager->IsCostumeAvailable(id) ? 1 : 0;
  // Prices of the upgrades the home screen offers (all three while it shows none yet), so the
  // next price is one a player could pay.
  PanelManager& pm = *gm.panelManager;
  const struct {
    const char* name;
    vx::Button* button;
    float price;
  } offers[] = {{"power", pm.powerButton, lm.PowerLevelCost()},
                {"fireRate", pm.firerateButton, lm.FireRateLevelCost()},
                {"health", pm.healthButton, lm.HealthLevelCost()}};
  // "all" holds each upgrade that is not maxed, "prices" only those whose button is showing. With
  // none maxed and fire rate hidden, two prices are reported; with no button showing, all three.
  json prices = json::object(), all = json::object();
  for (const auto& o : offers) {
    // A maxed upgrade is not for sale, so it has no next price.
    if (o.button == pm.firerateButton && lm.FireRateLevelMaxed()) continue;
    if (o.button == pm.powerButton && lm.PowerLevelMaxed()) continue;
    if (o.button == pm.healthButton && lm.HealthLevelMaxed()) continue;
    all[o.name] = LevelManager::RoundedPrice(o.price);
    if (o.button && o.button->gameObject().activeInHierarchy()) prices[o.name] = all[o.name];
  }
  return {{"gems", lm.GemCount()},
          {"purpleBoxes", lm.PurpleBoxCount()},
          {"upgrades",
           {{"power", lm.PowerLevel()}, {"fireRate", lm.FireRateLevel()}, {"health", lm.HealthLevel()}}},
          {"prices", prices.empty() ? all : prices},
          {"costumes", costumes}};
}

// What showed since `from`: interstitials and rewarded videos by purpose.
json AdsSince(const bot::Session::AdShows& now, const bot::Session::AdShows& from) {
  json rewarded = json::object();
  int videos = 0;
  for (const auto& [purpose, n] : now.rewarded) {
    const auto it = from.rewarded.find(purpose);
    // The session's counts run on, so an attempt's share is the difference of two readings: 5 now
    // and 3 before give 2. A purpose not seen before counts from 0.
    const int d = n - (it == from.rewarded.end() ? 0 : it->second);
    if (d > 0) rewarded[purpose] = d;
    videos += d;
  }
  return {{"interstitials", now.interstitials - from.interstitials}, {"videos", videos}, {"rewarded", rewarded}};
}

}  // namespace

// Tuning "a/b.json", seed 7, level 12 and attempt 2 give
// "a_b.json-seed7-level12-attempt2.replay.gz".
std::string LossReplayName(const std::string& tuning, std::uint64_t seed, int level, int attempt) {
  std::string t = tuning;
  for (char& c : t)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') c = '_';
  return t + "-seed" + std::to_string(seed) + "-level" + std::to_string(level) + "-attempt" + std::to_string(attempt) +
         ".replay.gz";
}

std::string PlayCareer(const CareerPlan& plan, const std::function<void(const json&)>& onAttempt) {
  std::unique_ptr<bot::Bot> steering = bot::MakeBot(plan.botName);
  if (!steering) return "no bot named \"" + plan.botName + "\"";
  GameOptions options;
  options.seed = plan.seed;
  options.remoteConfig = plan.tuning;
  bool off = false;
  std::string why;
  // An empty result has two meanings: with off set, the ad network is switched off on purpose;
  // without it, the settings did not read and why tells the reason.
  options.ads = vx::AdSettings::ForRun(std::nullopt, plan.ads, &off, &why);
  if (!options.ads && !off) return "--ads: " + why;
  bot::Session session(options);
  GameManager& gm = session.game();
  LevelManager& lm = *gm.levelManager;
  if (lm.CurrentGameLevel() != plan.firstLevel) {
    lm.SetCurrentGameLevel(plan.firstLevel);
    gm.ResetScene();
    session.Frame();
  }
  bot::Pilot pilot(session, *steering, plan.skill, plan.seed);
  bot::Shopper shopper(session, plan.policy, plan.seed);
  // The career's own clock: real seconds of play, menus and advertisements included.
  const double clockZero = session.scene().time().realtimeSinceStartup;
  const auto clock = [&] { return session.scene().time().realtimeSinceStartup - clockZero; };

  for (int level = plan.firstLevel; level <= plan.lastLevel; ++level) {
    bool won = false;
    // Starts again at 0 on each level, so lossesPerLevel is a limit per level and not per career.
    int kept = 0;
    for (int attempt = 1; attempt <= plan.attempts && !won; ++attempt) {
      // Read before the shop visit, so videos watched there count towards the attempt that
      // follows.
      const bot::Session::AdShows adsBefore = session.adShows();
      const double visitStart = clock();
      const bot::ShopVisit visit = shopper.Visit();
      if (!visit.error.empty()) return "level " + std::to_string(level) + ": " + visit.error;
      // "before" is read after the visit, so it shows what the attempt starts with once purchases
      // are made.
      json line =
          json{{"tuning", plan.tuningName}, {"seed", plan.seed},  {"policy", plan.policy.Label()},
               {"skill", plan.skill.name},  {"attempt", attempt}, {"shop", visit.ToJson()},
               {"before", Wallet(gm)},      {"clockFrom", visitStart}};
      pilot.takeOffers = shopper.WantsVideo();
      // As record_start does: the attempt on the level rebuilt from what its replay holds.
      std::unique_ptr<replay::Recorder> recorder;
      if (plan.lossReplays && kept < plan.lossesPerLevel) {
        // The state is captured first, then the level is rebuilt, and only then does recording
        // start. Once enough losses are kept, neither the recording nor this extra reset happens.
        replay::Header header = replay::Capture(session);
        gm.ResetScene();
        recorder = std::make_unique<replay::Recorder>(session, std::move(header));
      }
      const bot::LevelReport r = pilot.PlayLevel(plan.maxSeconds);
      if (recorder && !r.won && r.error.empty()) {
        const std::string name = LossReplayName(plan.tuningName, plan.seed, level, attempt);
        // writeReplay must be set whenever lossReplays is, since calling an empty std::function
        // throws.
        if (const std::string why = plan.writeReplay(*plan.lossReplays / name, recorder->Finish()); !why.empty())
          return "cannot keep the replay " + name + ": " + why;
        line["replay"] = name;
        ++kept;
      }
      recorder.reset();
      // "won" and "level" are not set above, so they have to come from the report; RunSweep
      // refuses a line without them.
      line.update(r.ToJson());
      line["after"] = Wallet(gm);
      line["ads"] = AdsSince(session.adShows(), adsBefore);
      line["clock"] = clock();
      line["skipped"] = !r.won && attempt == plan.attempts;
      // Handed out before the error check, so an attempt that broke off is still on record.
      onAttempt(line);
      if (!r.error.empty()) return "level " + std::to_string(level) + ": " + r.error;
      won = r.won;
    }
    if (!won) {
      // Out of attempts: on to the next level, so that the career covers the whole range.
      lm.SetCurrentGameLevel(level + 1);
      gm.ResetScene();
      session.Frame();
    }
  }
  return {};
}

}  // namespace vexa::balance
