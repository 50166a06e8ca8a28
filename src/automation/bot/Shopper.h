#pragma once
// What a bot does on the home screen between levels, through the same buttons a player presses.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "automation/bot/Session.h"

namespace vexa::bot {

// none: starts the next level straight away (gems pile up unspent).
// player: opens the gift when it is ready, unlocks costumes while purple boxes allow, buys the
// cheapest upgrade it can afford until none is, takes a free upgrade when a video offers one, and
// takes the tripled tally after a level when a video offers it.
enum class Policy { None, Player };

std::optional<Policy> PolicyNamed(std::string_view name);
const char* ToString(Policy p);
std::vector<std::string> PolicyNames();

// What one visit of the home screen did.
struct ShopVisit {
  int upgradesBought = 0;
  int freeUpgrades = 0;
  int costumesUnlocked = 0;
  bool giftOpened = false;
  std::string error;  // a screen that did not answer as a player would expect

  nlohmann::json ToJson() const;
};

class Shopper {
 public:
  Shopper(Session& session, Policy policy) : s_(session), policy_(policy) {}

  // On the home screen, before the start press.
  ShopVisit Visit();

 private:
  bool OpenGift(ShopVisit& visit);
  void UnlockCostumes(ShopVisit& visit);
  void BuyUpgrades(ShopVisit& visit);
  // A tap on the upper middle of the screen, clear of the road's start band.
  void Tap();
  // Frames until the home screen is back (closing any advertisement on the way).
  bool BackHome(double timeoutGameSeconds);
  // After pressing an offer: the video to its end, then its reward (`paid`) or a short wait.
  bool WatchVideo(const std::function<bool()>& paid);

  Session& s_;
  Policy policy_;
};

}  // namespace vexa::bot
