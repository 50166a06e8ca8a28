#pragma once
// The store's in-app review service, as the game calls it: request a review flow, then launch it,
// both asynchronous and ending with an error code. No store is connected on these platforms, so
// the local service answers every request with NotAvailable; it counts what it was asked.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Routine.h"

namespace vx {

enum class ReviewErrorCode { NoError = 0, NotAvailable = 1, Failed = 2 };
const char* ToString(ReviewErrorCode e);

struct ReviewInfo {};

// One asynchronous review operation; the routine runner can wait for `operation`.
class ReviewOperation {
 public:
  ReviewOperation() : state_(std::make_shared<State>()) {}
  AsyncOperation operation() const { return state_->op; }
  bool isDone() const { return state_->op.done(); }
  ReviewErrorCode error() const { return state_->error; }
  const ReviewInfo& result() const { return state_->info; }
  // Runs the action when the operation completes (at once when it already has).
  void OnCompleted(std::function<void(const ReviewOperation&)> action) const;
  void Complete(ReviewErrorCode error, ReviewInfo info = {}) const;

 private:
  struct State {
    AsyncOperation op;
    ReviewErrorCode error = ReviewErrorCode::NoError;
    ReviewInfo info;
    std::function<void(const ReviewOperation&)> completed;
  };
  std::shared_ptr<State> state_;
};

class ReviewService {
 public:
  virtual ~ReviewService() = default;
  virtual ReviewOperation RequestReviewFlow();
  virtual ReviewOperation LaunchReviewFlow(const ReviewInfo& info);
  int requests() const { return requests_; }
  int launches() const { return launches_; }

 protected:
  int requests_ = 0;
  int launches_ = 0;
};

}  // namespace vx
