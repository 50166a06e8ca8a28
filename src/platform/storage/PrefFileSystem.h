#pragma once
// The few file operations the preference store needs, one call per step of a save, so that tests
// can fail or stop a save between any two steps and check what is left on disk.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace vx {

class PrefFileSystem {
 public:
  using Handle = int;
  virtual ~PrefFileSystem() = default;

  // The whole file. A missing file gives std::errc::no_such_file_or_directory; anything but a
  // regular file (a folder, a FIFO, a device, a socket) is refused before it is opened, so that
  // reading can never block.
  virtual std::error_code Read(const std::filesystem::path& file, std::string& out) = 0;
  // As Read, but a file longer than `maxBytes` gives std::errc::file_too_large (and no content)
  // without being read whole. This default reads it first; the real file system stops early.
  virtual std::error_code ReadAtMost(const std::filesystem::path& file, std::string& out, std::size_t maxBytes);
  virtual bool Exists(const std::filesystem::path& path) = 0;
  // Creates the folder and its parents; success when it already exists.
  virtual std::error_code CreateFolders(const std::filesystem::path& folder) = 0;
  // Creates a new file for writing; fails with file_exists when anything of that name exists.
  virtual std::error_code Create(const std::filesystem::path& file, Handle& out) = 0;
  // Writes all of `data` (retrying short writes).
  virtual std::error_code Write(Handle h, std::string_view data) = 0;
  // Flushes the file's content to the device.
  virtual std::error_code Sync(Handle h) = 0;
  virtual std::error_code Close(Handle h) = 0;
  // Replaces `to` if it exists.
  virtual std::error_code Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Makes a rename in this folder durable.
  virtual std::error_code SyncFolder(const std::filesystem::path& folder) = 0;
  // Removes a file, a link or an empty folder.
  virtual std::error_code Remove(const std::filesystem::path& file) = 0;
  // Where a symbolic link finally points (absolute, links followed); nullopt when `path` is none.
  virtual std::optional<std::filesystem::path> LinkTarget(const std::filesystem::path& path);

  // Some file systems keep a save only once SyncFolder has long returned (the browser copies its
  // folder into IndexedDB in the background). They answer true, and tell the one watcher (the
  // profile's store) how each such copy ended, on the main thread: an empty text when it worked,
  // else why not. A failed copy is a failed save.
  using LateOutcome = std::function<void(std::string_view error)>;
  virtual bool SavesLate() const { return false; }
  virtual void WatchLateSaves(LateOutcome /*watcher*/) {}

  // The real file system (POSIX calls).
  static std::shared_ptr<PrefFileSystem> Posix();
};

// Passes every call on to another file system: the base of one that adds to a few of the calls.
class ForwardingFileSystem : public PrefFileSystem {
 public:
  explicit ForwardingFileSystem(std::shared_ptr<PrefFileSystem> next = Posix()) : next_(std::move(next)) {}
  std::error_code Read(const std::filesystem::path& f, std::string& out) override { return next_->Read(f, out); }
  bool Exists(const std::filesystem::path& p) override { return next_->Exists(p); }
  std::error_code CreateFolders(const std::filesystem::path& f) override { return next_->CreateFolders(f); }
  std::error_code Create(const std::filesystem::path& f, Handle& out) override { return next_->Create(f, out); }
  std::error_code Write(Handle h, std::string_view d) override { return next_->Write(h, d); }
  std::error_code Sync(Handle h) override { return next_->Sync(h); }
  std::error_code Close(Handle h) override { return next_->Close(h); }
  std::error_code Rename(const std::filesystem::path& a, const std::filesystem::path& b) override {
    return next_->Rename(a, b);
  }
  std::error_code SyncFolder(const std::filesystem::path& f) override { return next_->SyncFolder(f); }
  std::error_code Remove(const std::filesystem::path& f) override { return next_->Remove(f); }
  std::optional<std::filesystem::path> LinkTarget(const std::filesystem::path& p) override {
    return next_->LinkTarget(p);
  }

 private:
  std::shared_ptr<PrefFileSystem> next_;
};

}  // namespace vx
