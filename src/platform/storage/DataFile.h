#pragma once
// The one way the game reads and writes the small files of its data folder (the profile, the ad,
// review and reminder settings, the remote tuning): regular files only, a size limit per kind,
// links followed for reading and written beside their target, every write atomic.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/Clock.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/PrefFileSystem.h"

namespace vx {

// The profile: a few hundred bytes for a real player, room for years of unlocks and keys.
inline constexpr std::size_t kProfileMaxBytes = std::size_t{4} << 20;
// Settings files a person edits (ads.json, review.json, notifications.json, tuning.json).
inline constexpr std::size_t kSettingsMaxBytes = std::size_t{64} << 10;

struct DataFileRead {
  enum class Status { Read, Missing, Refused };
  Status status = Status::Missing;
  std::string text;
  // Refused: why, in words ("not a regular file", "larger than 65536 bytes", the system's error).
  std::string problem;
  bool ok() const { return status == Status::Read; }
};

// The whole file, read through a link. A FIFO, socket, device or folder is refused before it is
// opened, so reading never blocks; a missing file (or folder) is Missing.
DataFileRead ReadDataFile(PrefFileSystem& fs, const std::filesystem::path& file, std::size_t maxBytes);

// ReadDataFile, then JSON parsed within the size and nesting limits. nullopt when the file is
// missing (`problem` empty) or cannot be taken (`problem` says why).
std::optional<nlohmann::json> ReadDataJson(PrefFileSystem& fs, const std::filesystem::path& file,
                                           std::size_t maxBytes, std::string* problem);

// Where a save of `file` goes: the file a symbolic link leads to, so that the link keeps working.
std::filesystem::path DataFileTarget(PrefFileSystem& fs, const std::filesystem::path& file);
// An atomic write of the whole file at DataFileTarget.
std::optional<AtomicWriteFailure> WriteDataFile(PrefFileSystem& fs, const std::filesystem::path& file,
                                                std::string_view text);

// A free name to keep a damaged `file` under: `file`.damaged-20260101T120000Z, then -1, -2 ...
std::filesystem::path DamagedName(PrefFileSystem& fs, const std::filesystem::path& file, DateTime now);
// Moves a damaged file (the link itself, when it is one) out of the way so that it is kept for
// recovery by hand; where it went, or nullopt (with the reason logged by the caller) when it could not.
std::optional<std::filesystem::path> SetAsideDataFile(PrefFileSystem& fs, const std::filesystem::path& file,
                                                      DateTime now, std::error_code* error = nullptr);

}  // namespace vx
