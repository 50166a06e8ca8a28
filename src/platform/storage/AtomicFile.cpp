/*
 * Replaces a file's content by writing a temporary file beside it and renaming that over the
 * target. Content is flushed and closed before the rename, so the final name never leads to data
 * still waiting to be flushed.
 */
#include "platform/storage/AtomicFile.h"

#include <string>

namespace vx {

std::filesystem::path AtomicTempPath(const std::filesystem::path& file, int n) {
  std::string name = file.filename().string() + ".tmp";
  if (n > 0) name += "-" + std::to_string(n);
  return file.parent_path() / name;
}

std::optional<AtomicWriteFailure> WriteFileAtomically(PrefFileSystem& fs, const std::filesystem::path& file,
                                                      std::string_view text) {
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  if (const std::error_code ec = fs.CreateFolders(folder))
    return AtomicWriteFailure{"creating the folder", ec};
  PrefFileSystem::Handle h = -1;
  std::filesystem::path temp;
  std::error_code created = std::make_error_code(std::errc::file_exists);
  // If the .tmp name is a folder with files in it, Remove fails and n = 1 tries .tmp-1; an error
  // other than file_exists ends the loop.
  for (int n = 0; n < kAtomicTempNames && created == std::errc::file_exists; ++n) {
    temp = AtomicTempPath(file, n);
    created = fs.Create(temp, h);
    // Left by a write that died, or by something else: cleared if it can be, else the next name.
    if (created == std::errc::file_exists && !fs.Remove(temp)) created = fs.Create(temp, h);
  }
  if (created) return AtomicWriteFailure{"create", created};
  std::error_code ec = fs.Write(h, text);
  const char* step = "write";
  if (!ec) {
    ec = fs.Sync(h);
    step = "flush";
  }
  // Closes even after a failed write, so the handle is not leaked; the earlier error is the one
  // reported.
  if (const std::error_code closed = fs.Close(h); !ec && closed) {
    ec = closed;
    step = "close";
  }
  if (!ec) {
    ec = fs.Rename(temp, file);
    step = "rename";
  }
  if (ec) {
    fs.Remove(temp);
    return AtomicWriteFailure{step, ec};
  }
  // The new content is already in place here, so there is no temporary file left to remove.
  if (const std::error_code synced = fs.SyncFolder(folder)) return AtomicWriteFailure{"folder flush", synced};
  return std::nullopt;
}

}  // namespace vx
