/*
 * Plays the store's part in a review flow from one configured answer. RequestReviewFlow and
 * LaunchReviewFlow each raise a count, save the state and return an operation that is already
 * complete, so an action given to OnCompleted runs at once. Copies of a ReviewOperation share one
 * state, which is why its const methods can complete it for all holders. Load runs once, from the
 * constructor, and SaveState writes back the same four members.
 */
#include "platform/services/ReviewService.h"

#include <nlohmann/json.hpp>

#include "platform/core/CheckedMath.h"
#include "platform/core/Log.h"
#include "platform/storage/BoundedJson.h"
#include "platform/storage/DataFile.h"

namespace vx {

const char* ToString(ReviewErrorCode e) {
  switch (e) {
    case ReviewErrorCode::NoError: return "NoError";
    case ReviewErrorCode::NotAvailable: return "NotAvailable";
    case ReviewErrorCode::Failed: return "Failed";
  }
  return "Unknown";
}

// There is room for one action: a second call before completion replaces the first.
void ReviewOperation::OnCompleted(std::function<void(const ReviewOperation&)> action) const {
  if (state_->op.done()) {
    if (action) action(*this);
    return;
  }
  state_->completed = std::move(action);
}

// The first completion wins and later calls change nothing.
void ReviewOperation::Complete(ReviewErrorCode error, ReviewInfo info) const {
  if (state_->op.done()) return;
  // Error and info are set before the operation is marked done, so whoever sees it done also sees
  // the result.
  state_->error = error;
  state_->info = info;
  state_->op.Complete();
  // Moved into a local, so the action and whatever it captured, perhaps a copy of this operation,
  // are released once it has run.
  if (auto f = std::move(state_->completed)) f(*this);
}

// These words are also what review.json holds, so changing one makes a saved answer unreadable.
const char* ToString(ReviewAnswer a) {
  switch (a) {
    case ReviewAnswer::Granted: return "granted";
    case ReviewAnswer::NotAvailable: return "unavailable";
    case ReviewAnswer::Fails: return "fails";
  }
  return "?";
}

// Compares with ToString, so the words are spelled in one place; the match is exact, and "Granted"
// gives nullopt. A new answer has to be added to this list too.
std::optional<ReviewAnswer> ParseReviewAnswer(const std::string& text) {
  for (ReviewAnswer a : {ReviewAnswer::Granted, ReviewAnswer::NotAvailable, ReviewAnswer::Fails})
    if (text == ToString(a)) return a;
  return std::nullopt;
}

ReviewService::ReviewService(std::optional<ReviewAnswer> answer, std::optional<std::filesystem::path> folder,
                             std::shared_ptr<PrefFileSystem> fs)
    : folder_(std::move(folder)), fs_(fs ? std::move(fs) : PrefFileSystem::Posix()) {
  // The file is read first so that an explicit `answer` overrides the saved one. The override
  // reaches the file at the next SaveState.
  if (folder_) Load(*folder_ / kFileName);
  if (answer) answer_ = *answer;
}

void ReviewService::Load(const std::filesystem::path& file) {
  std::string problem;
  const auto j = ReadDataJson(*fs_, file, kSettingsMaxBytes, &problem);
  if (!j && problem.empty()) return;  // none yet
  // Valid JSON such as a list is treated as damage, because the lookups by key below need an
  // object.
  if (j && !j->is_object()) problem = "not a JSON object";
  if (!problem.empty()) {
    // Kept for a look by hand; the counts start again.
    std::error_code ec;
    if (const auto aside = SetAsideDataFile(*fs_, file, SystemClock().UtcNow(), &ec))
      LogWarning(std::string("Review: ") + kFileName + " is damaged (" + problem + "); set aside as " +
                 aside->filename().string() + "; starting afresh");
    else
      LogWarning(std::string("Review: ") + kFileName + " is damaged (" + problem + ") and could not be set aside (" +
                 ec.message() + "); starting afresh");
    return;
  }
  if (j->contains("answer") && (*j)["answer"].is_string()) {
    if (auto a = ParseReviewAnswer((*j)["answer"].get<std::string>()))
      answer_ = *a;
    else
      LogWarning("Review: review.json: \"answer\" is granted, unavailable or fails");
  }
  // One bad count does not cost the others: 7 is taken, -1 or 2.5 is logged and leaves the field
  // at 0, and an absent key leaves it at 0 silently.
  auto count = [&](const char* key, int& field) {
    if (!j->contains(key)) return;
    if (const auto n = JsonToInt((*j)[key]); n && *n >= 0)
      field = *n;
    else
      LogWarning(std::string("Review: review.json: \"") + key + "\" is a whole number from 0; starting it at 0");
  };
  count("requests", requests_);
  count("launches", launches_);
  count("prompts", prompts_);
}

// Writes the whole file from these members, so any other key in it is lost. A failed write is only
// logged, and the counts in memory carry on.
void ReviewService::SaveState() const {
  if (!folder_) return;
  const nlohmann::json j{
      {"answer", ToString(answer_)}, {"requests", requests_}, {"launches", launches_}, {"prompts", prompts_}};
  if (const auto failed = WriteDataFile(*fs_, *folder_ / kFileName, j.dump(2) + "\n"))
    LogWarning(std::string("Review: could not write review.json (") + failed->step + ": " +
               failed->error.message() + ")");
}

// With the answer Fails this still ends in NoError; that failure appears only at launch.
ReviewOperation ReviewService::RequestReviewFlow() {
  requests_ = SaturatingAdd(requests_, 1);
  SaveState();
  ReviewOperation op;
  op.Complete(answer_ == ReviewAnswer::NotAvailable ? ReviewErrorCode::NotAvailable
                                                    : ReviewErrorCode::NoError);
  return op;
}

ReviewOperation ReviewService::LaunchReviewFlow(const ReviewInfo&) {
  launches_ = SaturatingAdd(launches_, 1);
  // Anything but Granted ends in Failed, NotAvailable included. An earlier request is not checked
  // for.
  const bool ok = answer_ == ReviewAnswer::Granted;
  if (ok) {
    prompts_ = SaturatingAdd(prompts_, 1);
    Log("Review: the store's rating prompt would show now");
  }
  SaveState();
  ReviewOperation op;
  op.Complete(ok ? ReviewErrorCode::NoError : ReviewErrorCode::Failed);
  return op;
}

}  // namespace vx
