/*
 * Turns each attempt the recorder hands on into a numbered gzip file and keeps the newest ones.
 * Keep compresses the replay into memory first, writes it under the next number, then prunes old
 * files. SaveLast writes those same bytes again under the player's name, so it works even when the
 * numbered file could not be written. Numbers come from the folder at construction and from next_
 * after that.
 */
#include "automation/replay/AttemptKeeper.h"

#include <algorithm>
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
  // At most twelve digits, so stoll cannot overflow. "attempt-000042.replay.gz" gives 42.
  if (digits.size() > 12 || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoll(digits);
}

// One past the highest number in the folder: numbering goes on across runs.
std::int64_t NextNumber(const fs::path& folder) {
  // A folder that is missing or cannot be listed leaves this at 1.
  std::int64_t next = 1;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (const auto n = NumberOf(it->path())) next = std::max(next, *n + 1);
  return next;
}

}  // namespace

fs::path AttemptKeeper::FileName(std::int64_t number) {
  char name[48];
  std::snprintf(name, sizeof name, "attempt-%06lld.replay.gz", static_cast<long long>(number));
  return name;
}

AttemptKeeper::AttemptKeeper(bot::Session& session, fs::path folder, std::shared_ptr<vx::PrefFileSystem> files,
                             fs::path saveTo)
    : folder_(std::move(folder)),
      files_(files ? std::move(files) : vx::PrefFileSystem::Posix()),
      saveTo_(std::move(saveTo)),
      next_(NextNumber(folder_)),
      recorder_(session, [this](const Replay& replay) { Keep(replay); }) {}

void AttemptKeeper::Keep(const Replay& replay) {
  last_ = Gzip(ToText(replay));
  lastName_ = SavedName(replay.header);
  // The number is used up even if the write fails, so the next attempt gets a fresh one.
  const fs::path file = folder_ / FileName(next_++);
  if (auto fail = vx::WriteFileAtomically(*files_, file, last_)) {
    // Once a run: a full disk would say it after every level.
    if (!warned_) vx::LogWarning("replays: cannot keep " + file.string() + " (" + fail->step + ": " +
                                 fail->error.message() + ")");
    warned_ = true;
    return;
  }
  // The oldest go; a gap left by a failed write or a removal by hand is passed over.
  std::error_code ec;
  // After writing number 25, next_ is 26: with kKept at 20, numbers up to 5 go and 6 to 25 stay. A
  // failed write has returned above, so it costs no older replay.
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
    if (const auto n = NumberOf(it->path()); n && *n <= next_ - 1 - kKept) files_->Remove(it->path());
}

std::optional<std::string> AttemptKeeper::SaveLast() {
  if (last_.empty() || saveTo_.empty()) return std::nullopt;
  const fs::path file = saveTo_ / lastName_;
  if (auto fail = vx::WriteFileAtomically(*files_, file, last_)) {
    vx::LogWarning("replays: cannot save " + file.string() + " (" + fail->step + ": " + fail->error.message() + ")");
    return std::nullopt;
  }
  return file.string();
}

}  // namespace vexa::replay
