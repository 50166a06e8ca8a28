#pragma once
// Writes a whole file so that a crash at any moment leaves either the old content or the new:
// a temporary file beside it, flushed, renamed over the old one, then the folder flushed.
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/storage/PrefFileSystem.h"

namespace vx {

struct AtomicWriteFailure {
  const char* step;  // "creating the folder", "create", "write", "flush", "close", "rename", "folder flush"
  std::error_code error;
};

// The temporary file: `file`.tmp, then `file`.tmp-1 ... when something that cannot be cleared
// holds a name (a folder with files in it), so that a leftover never stops every save.
inline constexpr int kAtomicTempNames = 8;
std::filesystem::path AtomicTempPath(const std::filesystem::path& file, int n);

// Creates the file's folder when needed. On failure the temporary file is removed and the old
// file, if any, is left as it was (unless only the folder flush failed).
std::optional<AtomicWriteFailure> WriteFileAtomically(PrefFileSystem& fs, const std::filesystem::path& file,
                                                      std::string_view text);

}  // namespace vx
