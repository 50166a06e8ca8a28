#pragma once
// Records each attempt the game plays, as the game itself keeps them: from the home screen (the
// level rebuilt from what the header holds) to the frame that wins or loses it. Each finished
// attempt is handed on; where it goes (files, the page's memory) is the owner's business.
#include <functional>
#include <memory>
#include <string>

#include "automation/replay/Recorder.h"

namespace vexa::replay {

class AttemptRecorder {
 public:
  using Kept = std::function<void(const Replay&)>;
  AttemptRecorder(bot::Session& session, Kept kept);
  // An attempt in progress is handed on as far as it went.
  ~AttemptRecorder();
  AttemptRecorder(const AttemptRecorder&) = delete;
  AttemptRecorder& operator=(const AttemptRecorder&) = delete;

 private:
  // After every frame of the session: starts recording on the home screen, hands on an attempt
  // that ended.
  void AfterFrame();
  void Finish();

  bot::Session& s_;
  Kept kept_;
  std::unique_ptr<Recorder> recorder_;
  bool started_ = false;  // the run of the attempt being recorded began
};

// The name a saved attempt goes by for the player: vexa-level-3-20270102-013000.replay.gz, from its
// level and the calendar at its start (UTC).
std::string SavedName(const Header& header);

}  // namespace vexa::replay
