/*
 * Simulates a store's review flow from one configured answer. A request or launch bumps its
 * counter, saves the state when there is a folder, and returns an operation that is already
 * complete, so an action passed to its OnCompleted runs at once. Copies of an operation share one
 * state, so completing one completes them all.
 */
#include "platform/services/ReviewService.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"

namespace vx {

const char* ToString(ReviewErrorCode e) {
  switch (e) {
    case ReviewErrorCode::NoError: return "NoError";
    case ReviewErrorCode::NotAvailable: return "NotAvailable";
    case ReviewErrorCode::Failed: return "Failed";
  }
  return "Unknown";
}

// Only one action is held while waiting: a second call before completion replaces the first.
void ReviewOperation::OnCompleted(std::function<void(const ReviewOperation&)> action) const {
  if (state_->op.done()) {
    if (action) action(*this);
    return;
  }
  state_->completed = std::move(action);
}

// The first completion wins and later calls do nothing. The error and info are stored before the
// operation is marked done, so the waiting action reads the final values.
void ReviewOperation::Complete(ReviewErrorCode error, ReviewInfo info) const {
  if (state_->op.done()) return;
  state_->error = error;
  state_->info = info;
  state_->op.Complete();
  if (auto f = std::move(state_->completed)) f(*this);
}

const char* ToString(ReviewAnswer a) {
  switch (a) {
    case ReviewAnswer::Granted: return "granted";
    case ReviewAnswer::NotAvailable: return "unavailable";
    case ReviewAnswer::Fails: return "fails";
  }
  return "?";
}

// Matching against ToString keeps the accepted words the same as those SaveState writes; case
// matters.
std::optional<ReviewAnswer> ParseReviewAnswer(const std::string& text) {
  for (ReviewAnswer a : {ReviewAnswer::Granted, ReviewAnswer::NotAvailable, ReviewAnswer::Fails})
    if (text == ToString(a)) return a;
  return std::nullopt;
}

ReviewService::ReviewService(std::optional<ReviewAnswer> answer, std::optional<std::filesystem::path> folder,
                             std::shared_ptr<PrefFileSystem> fs)
    : folder_(std::move(folder)), fs_(fs ? std::move(fs) : PrefFileSystem::Posix()) {
  if (folder_) {
    std::ifstream in(*folder_ / "review.json");
    if (in) {
      std::stringstream text;
      text << in.rdbuf();
      // With exceptions off, bad JSON gives a discarded value, which fails the object test below
      // and leaves the defaults.
      const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
      if (j.is_object()) {
        if (j.contains("answer") && j["answer"].is_string()) {
          if (auto a = ParseReviewAnswer(j["answer"].get<std::string>()))
            answer_ = *a;
          else
            LogWarning("Review: review.json: \"answer\" is granted, unavailable or fails");
        }
        auto count = [&](const char* key, int& field) {
          if (j.contains(key) && j[key].is_number_integer() && j[key].get<int>() >= 0)
            field = j[key].get<int>();
        };
        count("requests", requests_);
        count("launches", launches_);
        count("prompts", prompts_);
      } else {
        LogWarning("Review: review.json is not a JSON object; starting afresh");
      }
    }
  }
  // Comes last so that the caller's answer beats the file's; the file takes it on at the next
  // SaveState.
  if (answer) answer_ = *answer;
}

void ReviewService::SaveState() const {
  if (!folder_) return;
  const nlohmann::json j{
      {"answer", ToString(answer_)}, {"requests", requests_}, {"launches", launches_}, {"prompts", prompts_}};
  if (const auto failed = WriteFileAtomically(*fs_, *folder_ / "review.json", j.dump(2) + "\n"))
    LogWarning(std::string("Review: could not write review.json (") + failed->step + ": " +
               failed->error.message() + ")");
}

ReviewOperation ReviewService::RequestReviewFlow() {
  ++requests_;
  SaveState();
  ReviewOperation op;
  // The answer Fails still gives NoError here, since it only shows at launch.
  op.Complete(answer_ == ReviewAnswer::NotAvailable ? ReviewErrorCode::NotAvailable
                                                    : ReviewErrorCode::NoError);
  return op;
}

ReviewOperation ReviewService::LaunchReviewFlow(const ReviewInfo&) {
  ++launches_;
  // With Fails, one request and one launch leave requests 1, launches 1, prompts 0; with Granted,
  // prompts becomes 1 too. A launch under NotAvailable also ends in Failed.
  const bool ok = answer_ == ReviewAnswer::Granted;
  if (ok) {
    ++prompts_;
    Log("Review: the store's rating prompt would show now");
  }
  SaveState();
  ReviewOperation op;
  op.Complete(ok ? ReviewErrorCode::NoError : ReviewErrorCode::Failed);
  return op;
}

}  // namespace vx
