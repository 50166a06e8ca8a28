#include "platform/services/ReviewService.h"

namespace vx {

const char* ToString(ReviewErrorCode e) {
  switch (e) {
    case ReviewErrorCode::NoError: return "NoError";
    case ReviewErrorCode::NotAvailable: return "NotAvailable";
    case ReviewErrorCode::Failed: return "Failed";
  }
  return "Unknown";
}

void ReviewOperation::OnCompleted(std::function<void(const ReviewOperation&)> action) const {
  if (state_->op.done()) {
    if (action) action(*this);
    return;
  }
  state_->completed = std::move(action);
}

void ReviewOperation::Complete(ReviewErrorCode error, ReviewInfo info) const {
  if (state_->op.done()) return;
  state_->error = error;
  state_->info = info;
  state_->op.Complete();
  if (auto f = std::move(state_->completed)) f(*this);
}

ReviewOperation ReviewService::RequestReviewFlow() {
  ++requests_;
  ReviewOperation op;
  op.Complete(ReviewErrorCode::NotAvailable);
  return op;
}

ReviewOperation ReviewService::LaunchReviewFlow(const ReviewInfo&) {
  ++launches_;
  ReviewOperation op;
  op.Complete(ReviewErrorCode::NotAvailable);
  return op;
}

}  // namespace vx
