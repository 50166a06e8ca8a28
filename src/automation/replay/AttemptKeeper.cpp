#include "automation/replay/AttemptKeeper.h"

#include <cstdio>
#include <string>

#include "automation/replay/Attempt.h"
#include "automation/replay/ReplayGzip.h"
#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"

namespace vexa::replay {

namespace fs = std::filesystem;

namespace {

// The number in attempt-NNNNNN.replay.gz, or nullopt for any other name.
std::optional<std::int64_t> NumberOf(const fs::path& file) {
  const std::string name = file.filename().string();
  const std::string head = "attempt-", tail = ".replay.gz";
  if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return std::nullopt;
  const std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
  if (digits.size() > 12 || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoll(digits);
}

}  // namespace

fs::path AttemptKeeper::FileName(std::int64_t number) {
  char name[48];
  std::snprintf(name, sizeof name, "attempt-%06lld.replay.gz", static_cast<long long>(number));
  return name;
}

AttemptKeeper::AttemptKeeper(bot::Session& session, fs::path folder, std::shared_ptr<vx::PrefFileSystem> files)
    : s_(session), folder_(std::move(folder)), files_(files ? std::move(files) : vx::PrefFileSystem::Posix()) {
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
    if (const auto n = NumberOf(it->path())) next_ = std::max(next_, *n + 1);
  s_.afterFrame = [this] { AfterFrame(); };
  AfterFrame();  // on the home screen already: the first attempt starts now
}

AttemptKeeper::~AttemptKeeper() {
  s_.afterFrame = nullptr;
  if (recorder_ && started_) Keep();
}

void AttemptKeeper::AfterFrame() {
  const GameStatus status = s_.game().status;
  if (!recorder_) {
    if (status != GameStatus::Waiting) return;
    // As record_start does: the level rebuilt from what the header holds.
    Header header = Capture(s_);
    s_.game().ResetScene();
    recorder_ = std::make_unique<Recorder>(s_, std::move(header));
    started_ = false;
    return;
  }
  if (status == GameStatus::Playing) started_ = true;
  if (status == GameStatus::Win || status == GameStatus::Lose) Keep();
}

void AttemptKeeper::Keep() {
  const Replay replay = recorder_->Finish();
  recorder_.reset();
  const fs::path file = folder_ / FileName(next_++);
  if (auto fail = vx::WriteFileAtomically(*files_, file, Gzip(ToText(replay)))) {
    // Once a run: a full disk would say it after every level.
    if (!warned_) vx::LogWarning("replays: cannot keep " + file.string() + " (" + fail->step + ": " +
                                 fail->error.message() + ")");
    warned_ = true;
    return;
  }
  // The oldest go; a gap left by a failed write or a removal by hand is passed over.
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
    if (const auto n = NumberOf(it->path()); n && *n <= next_ - 1 - kKept) files_->Remove(it->path());
}

}  // namespace vexa::replay
