#pragma once
// The game's last attempts as replays in a folder of their own: each attempt from the home screen
// to the frame that wins or loses it, written when it ends, the oldest beyond the limit removed.
// A disk that fails costs that replay, never the game. The last one can be saved for the player
// (the settings screen's button) into the download folder.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "automation/replay/AttemptRecorder.h"
#include "platform/storage/PrefFileSystem.h"
#include "screens/ReplayShelf.h"

namespace vexa::replay {

class AttemptKeeper : public ReplayShelf {
 public:
  static constexpr int kKept = 20;
  // `files`: how the profile reaches storage (atomic writes through it); null: the real files.
  // `saveTo`: where SaveLast writes (the download folder).
  AttemptKeeper(bot::Session& session, std::filesystem::path folder, std::shared_ptr<vx::PrefFileSystem> files = {},
                std::filesystem::path saveTo = {});

  const std::filesystem::path& folder() const { return folder_; }
  // attempt-000042.replay.gz
  static std::filesystem::path FileName(std::int64_t number);

  bool HasLast() const override { return !last_.empty(); }
  std::optional<std::string> SaveLast() override;

 private:
  void Keep(const Replay& replay);

  std::filesystem::path folder_;
  std::shared_ptr<vx::PrefFileSystem> files_;
  std::filesystem::path saveTo_;
  std::int64_t next_ = 1;
  bool warned_ = false;
  std::string last_;      // this run's last attempt, gzipped
  std::string lastName_;  // and the name it is saved by
  // Last: it hands an attempt in progress on to Keep as it goes.
  AttemptRecorder recorder_;
};

}  // namespace vexa::replay
