/*
 * Gets the rating prompt in two steps: a review request, then a launch that uses the request's
 * result. ShowReview does this in a coroutine with the client stored by Start, while RequestReview
 * uses a completion callback and looks the client up at the call. Failures of the request are
 * logged and end the flow.
 */
#include "services/RateManager.h"

#include "game/DataManager.h"
#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/services/Services.h"

namespace vexa {

namespace {
vx::ReviewService* SceneReviewService() {
  GameManager* gm = GameManager::Current;
  return gm && gm->services ? gm->services->review.get() : nullptr;
}
}  // namespace

void RateManager::Start() { _reviewManager = SceneReviewService(); }

bool RateManager::isRateShowned() const { return GameManager::Current->dataManager->GetBool("isRateShowned", false); }
void RateManager::SetIsRateShowned(bool v) { GameManager::Current->dataManager->SetBool("isRateShowned", v); }

void RateManager::ShowReview() {
  vx::Log("request review");
  StartCoroutine(RequestReviewASync());
  // Records that a prompt was asked for, not that it appeared: the coroutine's outcome is not
  // awaited, so the flag is set even when the service is absent or reports an error.
  SetIsRateShowned(true);
}

vx::Routine RateManager::RequestReviewASync() {
  if (!_reviewManager) {
    vx::Log("hooooooop:NotAvailable");
    co_return;
  }
  vx::ReviewOperation request = _reviewManager->RequestReviewFlow();
  co_await vx::WaitFor(request.operation());
  if (request.error() != vx::ReviewErrorCode::NoError) {
    vx::Log(std::string("hooooooop:") + vx::ToString(request.error()));
    co_return;
  }
  vx::ReviewOperation launch = _reviewManager->LaunchReviewFlow(request.result());
  co_await vx::WaitFor(launch.operation());
  if (launch.error() != vx::ReviewErrorCode::NoError)
    vx::Log(std::string("hiiiiiiiiiip:") + vx::ToString(launch.error()));
}

void RateManager::RequestReview() {
  vx::ReviewService* client = SceneReviewService();
  if (!client) return;
  vx::ReviewOperation request = client->RequestReviewFlow();
  vx::Log("playReviewInfoAsyncOperation");
  // Captures the client and not this, so the callback does not rely on the component still being
  // there.
  request.OnCompleted([client](const vx::ReviewOperation& op) {
    vx::Log("playReviewInfoAsyncOperation.Completed");
    if (op.error() != vx::ReviewErrorCode::NoError) {
      vx::Log("playReviewInfoAsyncError");
      return;
    }
    client->LaunchReviewFlow(op.result());
    vx::Log("reviewManager.LaunchReviewFlow");
  });
}

}  // namespace vexa
