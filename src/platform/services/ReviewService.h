#pragma once
// The store's in-app review service, as the game calls it: request a review flow, then launch it,
// both asynchronous and ending with an error code. No store is connected on these platforms: the
// local service gives the answer it is set to (the prompt is granted, not available, or fails at
// launch) and keeps what it was asked in review.json in the data folder.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Routine.h"
#include "platform/storage/PrefFileSystem.h"

namespace vx {

enum class ReviewErrorCode { NoError = 0, NotAvailable = 1, Failed = 2 };
const char* ToString(ReviewErrorCode e);

struct ReviewInfo {};

// What the local store answers: Granted (the prompt shows), NotAvailable (no review flow), Fails
// (the flow is given but its launch fails).
enum class ReviewAnswer { Granted, NotAvailable, Fails };
const char* ToString(ReviewAnswer a);
// "granted", "unavailable" or "fails"; nullopt for anything else.
std::optional<ReviewAnswer> ParseReviewAnswer(const std::string& text);

// One asynchronous review operation; a routine can wait for `operation`.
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
  static constexpr const char* kFileName = "review.json";
  // `answer`: none takes the one in review.json in `folder`, else NotAvailable. The counts in
  // review.json carry on from an earlier run; a memory-only service (no folder) keeps them here.
  // review.json is written atomically through `fs` (the plain file system when none is given),
  // beside its target when it is a link. A damaged one is set aside and the counts start at 0;
  // they stop at the int range's top.
  explicit ReviewService(std::optional<ReviewAnswer> answer = std::nullopt,
                         std::optional<std::filesystem::path> folder = std::nullopt,
                         std::shared_ptr<PrefFileSystem> fs = nullptr);
  virtual ~ReviewService() = default;
  virtual ReviewOperation RequestReviewFlow();
  virtual ReviewOperation LaunchReviewFlow(const ReviewInfo& info);
  ReviewAnswer answer() const { return answer_; }
  int requests() const { return requests_; }
  int launches() const { return launches_; }
  // Prompts the store would have shown.
  int prompts() const { return prompts_; }

 protected:
  void Load(const std::filesystem::path& file);
  void SaveState() const;
  ReviewAnswer answer_ = ReviewAnswer::NotAvailable;
  std::optional<std::filesystem::path> folder_;
  std::shared_ptr<PrefFileSystem> fs_;
  int requests_ = 0;
  int launches_ = 0;
  int prompts_ = 0;
};

}  // namespace vx
