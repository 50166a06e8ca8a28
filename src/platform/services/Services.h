#pragma once
// The outside services of one running game, owned by whoever starts it.
#include <memory>

#include "platform/services/AdNetwork.h"
#include "platform/services/Analytics.h"
#include "platform/services/Notifications.h"
#include "platform/services/ReviewService.h"
#include "platform/services/SocialSdk.h"

namespace vx {

struct Services {
  std::unique_ptr<Analytics> analytics;
  std::unique_ptr<SocialSdk> social;
  std::unique_ptr<ReviewService> review;
  // None: no ad network at all.
  std::unique_ptr<AdNetwork> ads;
  std::unique_ptr<Notifications> notifications;
};

}  // namespace vx
