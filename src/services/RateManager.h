#pragma once
// Asks the store's review service for its rating prompt; whether it shows is the store's call.
#include "platform/core/Scene.h"
#include "platform/services/ReviewService.h"

namespace vexa {

class RateManager : public vx::Behaviour {
 public:
  // The review client; the scene's review service.
  vx::ReviewService* _reviewManager = nullptr;

  bool isRateShowned() const;
  void SetIsRateShowned(bool v);

  void ShowReview();
  void RequestReview();

  void Start() override;

 private:
  vx::Routine RequestReviewASync();
};

}  // namespace vexa
