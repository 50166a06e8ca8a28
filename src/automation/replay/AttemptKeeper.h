#pragma once
// The game's last attempts as replays in a folder of their own: each attempt from the home screen
// to the frame that wins or loses it, written when it ends, the oldest beyond the limit removed.
// A disk that fails costs that replay, never the game.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "automation/replay/Recorder.h"
#include "platform/storage/PrefFileSystem.h"

namespace vexa::replay {

class AttemptKeeper {
 public:
  static constexpr int kKept = 20;
  // `files`: how the profile reaches storage (atomic writes through it); null: the real files.
  AttemptKeeper(bot::Session& session, std::filesystem::path folder, std::shared_ptr<vx::PrefFileSystem> files = {});
  // A run in progress is kept as far as it went.
  ~AttemptKeeper();
  AttemptKeeper(const AttemptKeeper&) = delete;
  AttemptKeeper& operator=(const AttemptKeeper&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  // attempt-000042.replay.gz
  static std::filesystem::path FileName(std::int64_t number);

 private:
  // After every frame of the session: starts recording on the home screen, keeps an attempt that
  // ended.
  void AfterFrame();
  void Keep();

  bot::Session& s_;
  std::filesystem::path folder_;
  std::shared_ptr<vx::PrefFileSystem> files_;
  std::unique_ptr<Recorder> recorder_;
  bool started_ = false;  // the run of the attempt being recorded began
  std::int64_t next_ = 1;
  bool warned_ = false;
};

}  // namespace vexa::replay
