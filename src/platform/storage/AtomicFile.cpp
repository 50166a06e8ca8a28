#include "platform/storage/AtomicFile.h"

namespace vx {

std::optional<AtomicWriteFailure> WriteFileAtomically(PrefFileSystem& fs, const std::filesystem::path& file,
                                                      std::string_view text) {
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  const std::filesystem::path temp = file.string() + ".tmp";
  if (const std::error_code ec = fs.CreateFolders(folder))
    return AtomicWriteFailure{"creating the folder", ec};
  PrefFileSystem::Handle h = -1;
  if (const std::error_code ec = fs.Create(temp, h)) return AtomicWriteFailure{"create", ec};
  std::error_code ec = fs.Write(h, text);
  const char* step = "write";
  if (!ec) {
    ec = fs.Sync(h);
    step = "flush";
  }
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
  if (const std::error_code synced = fs.SyncFolder(folder)) return AtomicWriteFailure{"folder flush", synced};
  return std::nullopt;
}

}  // namespace vx
