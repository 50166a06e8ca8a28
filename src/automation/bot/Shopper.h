#pragma once
// What a bot does on the home screen between levels, through the same buttons a player presses.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "automation/bot/Session.h"
#include "platform/core/Random.h"

namespace vexa::bot {

// What a player does between levels. Shopping (the gift, costumes, upgrades) and watching
// rewarded videos (the tripled tally, a free upgrade, 100 purple boxes) are separate switches.
// player: shops on every visit and watches every video offered.
// casual: shops on half the visits and watches a share of the videos offered (half unless set).
// none: starts the next level at once and takes the plain tally (gems pile up unspent).
struct Policy {
  std::string name = "none";
  bool shop = false;
  bool videos = false;
  double shopShare = 1.0;   // share of home-screen visits that shop (the gift is always opened)
  double watchShare = 1.0;  // share of the videos offered that are watched

  // The name with what was changed from the preset, e.g. "casual(watch=0.3)", "player(no-videos)".
  std::string Label() const;

  nlohmann::json ToJson() const;
  // Missing switches stay as they are.
  void Read(const nlohmann::json& j);
};

std::optional<Policy> PolicyNamed(std::string_view name);
std::vector<std::string> PolicyNames();

// What one visit of the home screen did.
struct ShopVisit {
  int upgradesBought = 0;
  int freeUpgrades = 0;
  int costumesUnlocked = 0;
  bool giftOpened = false;
  int purpleBoxVideos = 0;  // 100 purple boxes for a video, paid
  std::string error;  // a screen that did not answer as a player would expect

  nlohmann::json ToJson() const;
};

class Shopper {
 public:
  // `seed` decides which visits shop and which videos are watched, when the policy takes a share.
  Shopper(Session& session, Policy policy, std::uint64_t seed = 1)
      : s_(session), policy_(std::move(policy)), random_(seed ^ 0x2545f4914f6cdd1dull) {}

  // On the home screen, before the start press.
  ShopVisit Visit();
  // Whether a video offered now is watched (drawn once per offer).
  bool WantsVideo();

 private:
  bool Draw(double share);
  bool OpenGift(ShopVisit& visit);
  void EarnPurpleBoxes(ShopVisit& visit);
  void UnlockCostumes(ShopVisit& visit);
  // Pays for upgrades when `buy`; takes the free one a video offers when one is wanted.
  void BuyUpgrades(ShopVisit& visit, bool buy);
  // A tap on the upper middle of the screen, clear of the road's start band.
  void Tap();
  // Frames until the home screen is back (closing any advertisement on the way).
  bool BackHome(double timeoutGameSeconds);
  // After pressing an offer: the video to its end, then its reward (`paid`) or a short wait.
  bool WatchVideo(const std::function<bool()>& paid);

  Session& s_;
  Policy policy_;
  vx::Random random_;
};

}  // namespace vexa::bot
