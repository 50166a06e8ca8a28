/*
 * Wraps a Recorder around each attempt by watching the game's status after every frame: Waiting
 * opens a recording, Win or Lose closes it and passes the replay to the owner's callback.
 */
#include "automation/replay/AttemptRecorder.h"

#include <cstdio>
#include <ctime>

#include "automation/replay/Attempt.h"
#include "game/GameManager.h"

namespace vexa::replay {

AttemptRecorder::AttemptRecorder(bot::Session& session, Kept kept) : s_(session), kept_(std::move(kept)) {
  s_.afterFrame = [this] { AfterFrame(); };
  AfterFrame();  // on the home screen already: the first attempt starts now
}

AttemptRecorder::~AttemptRecorder() {
  // The hook captures this object, so it is cleared first. An attempt still waiting on the home
  // screen is dropped, not handed on.
  s_.afterFrame = nullptr;
  if (recorder_ && started_) Finish();
}

void AttemptRecorder::AfterFrame() {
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
  if (status == GameStatus::Win || status == GameStatus::Lose) Finish();
}

void AttemptRecorder::Finish() {
  const Replay replay = recorder_->Finish();
  // The replay is a copy, so the recorder can go before the callback runs. The next Waiting frame
  // opens a new one.
  recorder_.reset();
  kept_(replay);
}

std::string SavedName(const Header& h) {
  const std::time_t seconds = static_cast<std::time_t>(h.utcMs / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char name[96];
  std::snprintf(name, sizeof name, "vexa-level-%d-%04d%02d%02d-%02d%02d%02d.replay.gz", h.level,
                utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return name;
}

}  // namespace vexa::replay
