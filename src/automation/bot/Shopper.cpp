/*
 * Drives the home screen between levels by pressing its buttons through the session and running
 * frames until the game answers. Visit makes the policy's random choice to shop, then runs the
 * gift, costume, upgrade and purple box steps in a fixed order, and the first error skips the
 * steps left. Each step judges success by what changed in the game, such as a balance or a level,
 * and records it in the ShopVisit. A policy is a named preset whose switches and shares can be
 * overridden from JSON.
 */
#include "automation/bot/Shopper.h"

#include <algorithm>
#include <cstdio>

#include "game/GameManager.h"
#include "progression/LevelManager.h"
#include "screens/CostumeManager.h"
#include "screens/GiftManager.h"
#include "screens/PanelManager.h"
#include "services/AdManager.h"

namespace vexa::bot {

namespace {

// A null object counts as not shown, and so does an active one under an inactive parent.
bool Shown(const vx::GameObject* o) { return o && o->activeInHierarchy(); }
}  // namespace

namespace {
// Values are shop, videos, shopShare, watchShare. The shares of "none" have no effect until its
// switches are turned on.
const Policy kPolicies[] = {
    {"player", true, true, 1.0, 1.0},
    {"casual", true, true, 0.5, 0.5},
    {"none", false, false, 1.0, 1.0},
};
}  // namespace

std::optional<Policy> PolicyNamed(std::string_view name) {
  for (const Policy& p : kPolicies)
    if (p.name == name) return p;
  return std::nullopt;
}

std::vector<std::string> PolicyNames() {
  std::vector<std::string> names;
  for (const Policy& p : kPolicies) names.push_back(p.name);
  return names;
}

// Compares this policy with the preset of the same name: "casual" with watchShare 0.3 gives
// "casual(watch=0.3)". A name that is no preset comes back plain.
std::string Policy::Label() const {
  const auto preset = PolicyNamed(name);
  std::string changed;
  auto add = [&](const std::string& what) { changed += (changed.empty() ? "" : ",") + what; };
  char buf[40];
  if (preset && preset->shop && !shop) add("no-shop");
  if (preset && preset->videos && !videos) add("no-videos");
  // A share is listed only while its switch is on, since it decides nothing otherwise.
  if (preset && shop && preset->shopShare != shopShare) {
    std::snprintf(buf, sizeof buf, "shop=%g", shopShare);
    add(buf);
  }
  if (preset && videos && preset->watchShare != watchShare) {
    std::snprintf(buf, sizeof buf, "watch=%g", watchShare);
    add(buf);
  }
  return changed.empty() ? name : name + "(" + changed + ")";
}

nlohmann::json Policy::ToJson() const {
  return {{"name", name}, {"shop", shop}, {"videos", videos}, {"shopShare", shopShare}, {"watchShare", watchShare}};
}

// A value of the wrong JSON type throws; only missing keys keep the current setting.
void Policy::Read(const nlohmann::json& j) {
  name = j.value("name", name);
  shop = j.value("shop", shop);
  videos = j.value("videos", videos);
  shopShare = j.value("shopShare", shopShare);
  watchShare = j.value("watchShare", watchShare);
}

// Shares of 1 or more and of 0 or less are settled without taking a random number, so they leave
// the sequence of later draws untouched.
bool Shopper::Draw(double share) { return share >= 1.0 || (share > 0.0 && random_.Value() < share); }

bool Shopper::WantsVideo() { return policy_.videos && Draw(policy_.watchShare); }

nlohmann::json ShopVisit::ToJson() const {
  nlohmann::json j{{"upgradesBought", upgradesBought},
                   {"freeUpgrades", freeUpgrades},
                   {"costumesUnlocked", costumesUnlocked},
                   {"giftOpened", giftOpened},
                   {"purpleBoxVideos", purpleBoxVideos}};
  if (!error.empty()) j["error"] = error;
  return j;
}

// Press and release each get their own frame, so the game sees both. The pointer then returns to
// where it was.
void Shopper::Tap() {
  const vx::Vec2 keep = s_.pointer();
  s_.Press(s_.FromFraction({0.5f, 0.6f}));
  s_.Frame();
  s_.Release();
  s_.Frame();
  s_.Move(keep);
}

// Closes any ad that can be closed, frame by frame, until the home screen is free. The timeout is
// measured in game time; false means it ran out.
bool Shopper::BackHome(double timeoutGameSeconds) {
  GameManager& gm = s_.game();
  const double end = s_.scene().time().time + timeoutGameSeconds;
  // The home screen stays up under a video, so the video has to be gone as well.
  while (s_.AdShowing() || !(gm.status == GameStatus::Waiting && Shown(gm.panelManager->HomePanel))) {
    if (s_.scene().time().time >= end) return false;
    s_.CloseAd();
    s_.Frame();
  }
  return true;
}

// True says only that the home screen is back, even if no video came or no reward was paid, so
// callers check `paid` again before counting. Each wait of 120 frames is two seconds.
bool Shopper::WatchVideo(const std::function<bool()>& paid) {
  // The video comes up a frame or two after the press; its reward a moment after it closes.
  for (int i = 0; i < 120 && !s_.AdShowing(); ++i) s_.Frame();
  if (!BackHome(120.0)) return false;
  for (int i = 0; i < 120 && !paid(); ++i) s_.Frame();
  return BackHome(5.0);
}

ShopVisit Shopper::Visit() {
  ShopVisit visit;
  if (!policy_.shop && !policy_.videos) return visit;
  // Drawn once per visit. A visit that does not buy still opens the gift and may take a free
  // upgrade.
  const bool buy = policy_.shop && Draw(policy_.shopShare);
  // The gift pays purple boxes, so it comes before the shop; then upgrades (a free one for a
  // video when nothing is affordable), and the purple boxes' video last: the costumes they buy
  // wait for the next visit, as for a player who sees the offer on the way out.
  if (policy_.shop) OpenGift(visit);
  if (visit.error.empty() && buy) UnlockCostumes(visit);
  if (visit.error.empty()) BuyUpgrades(visit, buy);
  if (visit.error.empty() && policy_.videos) EarnPurpleBoxes(visit);
  return visit;
}

bool Shopper::OpenGift(ShopVisit& visit) {
  // No button means no gift to open, which is not an error.
  if (!s_.FindButton("FreeGiftButton")) return false;
  if (std::string err = s_.PressWidget("FreeGiftButton"); !err.empty()) {
    visit.error = err;
    return false;
  }
  GiftManager& gift = *s_.game().giftManager;
  // One tap bursts the box open; once it says so, the next takes the gift and closes the screen.
  Tap();
  for (int i = 0; i < 600 && !Shown(gift.continueText ? &gift.continueText->gameObject() : nullptr); ++i)
    s_.Frame();
  // Stops as soon as the home panel shows, so that no further tap lands on the home screen.
  for (int i = 0; i < 5 && !Shown(s_.game().panelManager->HomePanel); ++i) Tap();
  if (!BackHome(10.0)) {
    visit.error = "the gift screen did not close";
    return false;
  }
  visit.giftOpened = true;
  return true;
}

void Shopper::EarnPurpleBoxes(ShopVisit& visit) {
  if (!s_.FindButton("EarnPurpleBoxButton") || !WantsVideo()) return;
  LevelManager& lm = *s_.game().levelManager;
  const int before = lm.PurpleBoxCount();
  if (std::string err = s_.PressWidget("EarnPurpleBoxButton"); !err.empty()) {
    visit.error = err;
    return;
  }
  const auto paid = [&] { return lm.PurpleBoxCount() > before; };
  if (!WatchVideo(paid)) {
    visit.error = "the purple boxes' video never ended";
    return;
  }
  if (paid()) ++visit.purpleBoxVideos;
}

void Shopper::UnlockCostumes(ShopVisit& visit) {
  LevelManager& lm = *s_.game().levelManager;
  // Too few boxes for even one costume: the shop is not opened at all.
  if (lm.PurpleBoxCount() < CostumeManager::costumePrice || !s_.FindButton("ShopButton")) return;
  if (std::string err = s_.PressWidget("ShopButton"); !err.empty()) {
    visit.error = err;
    return;
  }
  // The balance is checked again before each costume, so buying stops once the next one is out of
  // reach.
  for (int id = 2; id <= CostumeManager::kCostumeCount && lm.PurpleBoxCount() >= CostumeManager::costumePrice;
       ++id) {
    const std::string name = "CharButton" + std::to_string(id);
    vx::Button* b = s_.FindButton(name);
    // A locked costume shows its lock; an owned one would only be worn.
    const vx::Transform* lock = b ? b->transform().Find("LockImage") : nullptr;
    if (!lock || !Shown(&lock->gameObject())) continue;
    const int before = lm.PurpleBoxCount();
    // A costume that cannot be pressed is passed over without an error, and one counts as unlocked
    // only if the balance fell.
    if (!s_.PressWidget(name).empty()) continue;
    if (lm.PurpleBoxCount() < before) ++visit.costumesUnlocked;
  }
  if (std::string err = s_.PressWidget("ShopCloseButton"); !err.empty())
    visit.error = err;
  else if (!BackHome(5.0))
    visit.error = "the shop did not close";
}

// Each round presses at most one button and then reads prices and balance afresh, because a
// purchase changes both. It ends when nothing is affordable and no free upgrade is left to try.
void Shopper::BuyUpgrades(ShopVisit& visit, bool buy) {
  GameManager& gm = s_.game();
  LevelManager& lm = *gm.levelManager;
  struct Offer {
    const char* button;
    float (LevelManager::*price)() const;
  };
  const Offer offers[] = {{"PowerButton", &LevelManager::PowerLevelCost},
                          {"FireRateButton", &LevelManager::FireRateLevelCost},
                          {"HealthButton", &LevelManager::HealthLevelCost}};
  bool triedFree = false;
  std::vector<const Offer*> refused;  // pressed, bought nothing (e.g. fire rate before any power)
  for (int round = 0; round < 50; ++round) {
    // The cheapest button whose price the balance covers; the prices are the ones on the buttons.
    const Offer* cheapest = nullptr;
    int cheapestPrice = 0;
    const Offer* free = nullptr;
    for (const Offer& o : offers) {
      if (std::find(refused.begin(), refused.end(), &o) != refused.end() || !s_.FindButton(o.button))
        continue;
      const int price = LevelManager::RoundedPrice((lm.*o.price)());
      if (price > lm.GemCount()) {
        // Pressable while unaffordable: the button offers the upgrade for a video.
        if (!free) free = &o;
        continue;
      }
      // On equal prices the earlier offer wins. With 120 gems and prices of 100, 80 and 150, fire
      // rate is bought and health is the candidate for a video.
      if (!cheapest || price < cheapestPrice) {
        cheapest = &o;
        cheapestPrice = price;
      }
    }
    if (!buy) cheapest = nullptr;
    if (!cheapest && free && !triedFree && gm.adManager && gm.adManager->IsIncentivizedAdAvailable()) {
      // Set before the draw, so a visit tries at most one free upgrade, watched or declined.
      triedFree = true;
      if (!WantsVideo()) return;
      // The sum rises whichever of the three levels the video pays for.
      const int levels = lm.PowerLevel() + lm.HealthLevel() + lm.FireRateLevel();
      if (std::string err = s_.PressWidget(free->button); !err.empty()) {
        visit.error = err;
        return;
      }
      const auto upgraded = [&] { return lm.PowerLevel() + lm.HealthLevel() + lm.FireRateLevel() > levels; };
      if (!WatchVideo(upgraded)) {
        visit.error = "the free upgrade's video never ended";
        return;
      }
      if (upgraded()) ++visit.freeUpgrades;
      continue;
    }
    if (!cheapest) return;
    const int before = lm.GemCount();
    if (std::string err = s_.PressWidget(cheapest->button); !err.empty()) {
      visit.error = err;
      return;
    }
    // The balance did not fall, so nothing was bought. Without this list the same cheapest button
    // would be chosen again in every remaining round.
    if (lm.GemCount() >= before) {
      refused.push_back(cheapest);
      continue;
    }
    ++visit.upgradesBought;
    if (!BackHome(5.0)) {
      visit.error = "the home screen did not come back after an upgrade";
      return;
    }
  }
}

}  // namespace vexa::bot
