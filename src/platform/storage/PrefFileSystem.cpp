/*
 * Implements the file operations on POSIX calls and gives the base class its default ReadAtMost
 * and LinkTarget. Results are error codes in the generic category, empty on success, so callers
 * can compare them with std::errc. Create, Write, Sync, Close, Rename and SyncFolder are separate
 * steps, so that a caller can tell which one failed. The POSIX class keeps no state; open files
 * are known only by the handle the caller holds.
 */
#include "platform/storage/PrefFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace vx {
namespace {

// Has to be called straight after the failing call, since the next one may overwrite errno.
std::error_code LastError() { return {errno, std::generic_category()}; }

// A folder gets its own code because ReadDataFile words the two cases differently.
std::error_code NotRegular(const struct stat& st) {
  return S_ISDIR(st.st_mode) ? std::make_error_code(std::errc::is_a_directory)
                             : std::make_error_code(std::errc::invalid_argument);
}

class PosixFileSystem final : public PrefFileSystem {
 public:
  // Here Read relies on ReadAtMost, while the base ReadAtMost relies on Read. Removing the
  // override below would make the two call each other without end.
  std::error_code Read(const std::filesystem::path& file, std::string& out) override {
    return ReadAtMost(file, out, SIZE_MAX);
  }

  std::error_code ReadAtMost(const std::filesystem::path& file, std::string& out, std::size_t maxBytes) override {
    out.clear();
    struct stat st {};
    // Checked before opening, because opening a FIFO or a device can block or have side effects.
    // `stat` follows links, so a link to a regular file passes.
    if (::stat(file.c_str(), &st) != 0) return LastError();
    if (!S_ISREG(st.st_mode)) return NotRegular(st);
    // Non-blocking in case it was swapped for a FIFO since the check; fstat below refuses that.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return LastError();
    // Asks about the descriptor, which stays with the file that was opened whatever the name leads
    // to by now.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      const std::error_code ec = NotRegular(st);
      ::close(fd);
      return ec;
    }
    // A file of exactly maxBytes is accepted: with a limit of 65536, 65536 bytes pass and 65537 do
    // not.
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
      ::close(fd);
      return std::make_error_code(std::errc::file_too_large);
    }
    char buf[16384];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        // Saved before `close`, which may change errno. `out` may still hold what was read so far.
        const std::error_code ec = LastError();
        ::close(fd);
        return ec;
      }
      out.append(buf, static_cast<std::size_t>(n));
      // Checked after each block, so `out` passes the limit by 16384 bytes at most: with a limit
      // of 65536 it never holds more than 81920.
      if (out.size() > maxBytes) {  // grown since the check
        out.clear();
        ::close(fd);
        return std::make_error_code(std::errc::file_too_large);
      }
    }
    ::close(fd);
    return {};
  }

  bool Exists(const std::filesystem::path& path) override {
    struct stat st {};
    // `lstat` looks at the link itself, so a dangling link counts as existing and its name is not
    // taken for free.
    return ::lstat(path.c_str(), &st) == 0;
  }

  std::error_code CreateFolders(const std::filesystem::path& folder) override {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return ec;
    if (!std::filesystem::is_directory(folder, ec)) return std::make_error_code(std::errc::not_a_directory);
    return {};
  }

  std::error_code Create(const std::filesystem::path& file, Handle& out) override {
    // Never through a link or into something that is already there.
    out = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    return out < 0 ? LastError() : std::error_code{};
  }

  std::error_code Write(Handle h, std::string_view data) override {
    // A write may take only part of the data: if 4096 of 10000 bytes go out, the loop continues
    // with the other 5904.
    while (!data.empty()) {
      const ssize_t n = ::write(h, data.data(), data.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return LastError();
      }
      // Reported as an error because no progress would otherwise repeat the loop for ever.
      if (n == 0) return std::make_error_code(std::errc::no_space_on_device);
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
  }

  std::error_code Sync(Handle h) override { return ::fsync(h) == 0 ? std::error_code{} : LastError(); }

  // The result matters because some file systems report a failed write only here.
  std::error_code Close(Handle h) override { return ::close(h) == 0 ? std::error_code{} : LastError(); }

  // Replaces an existing `to` in one step and moves a link itself, not its target. Both paths must
  // be on the same file system.
  std::error_code Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code{} : LastError();
  }

  // A rename changes the folder's entries, so it is the folder that has to be flushed for the new
  // name to survive a crash.
  std::error_code SyncFolder(const std::filesystem::path& folder) override {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return LastError();
    std::error_code ec;
    // Some file systems cannot sync a folder at all; the rename is then as durable as it gets.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) ec = LastError();
    ::close(fd);
    return ec;
  }

  std::error_code Remove(const std::filesystem::path& file) override {
    if (::unlink(file.c_str()) == 0) return {};
    // Systems differ in which of these codes `unlink` gives for a folder. `rmdir` then removes it
    // only if it is empty.
    if (errno != EISDIR && errno != EPERM) return LastError();
    return ::rmdir(file.c_str()) == 0 ? std::error_code{} : LastError();
  }
};

}  // namespace

// Reads everything before checking, so it limits what is returned and not the memory used; an
// implementation can override it to stop early.
std::error_code PrefFileSystem::ReadAtMost(const std::filesystem::path& file, std::string& out,
                                           std::size_t maxBytes) {
  if (const std::error_code ec = Read(file, out)) return ec;
  if (out.size() <= maxBytes) return {};
  out.clear();
  return std::make_error_code(std::errc::file_too_large);
}

std::optional<std::filesystem::path> PrefFileSystem::LinkTarget(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(path, ec)) return std::nullopt;
  // Followed link by link, so that a dangling link still names the file it is meant to hold.
  std::filesystem::path p = path;
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(p, ec); ++hops) {
    const std::filesystem::path to = std::filesystem::read_symlink(p, ec);
    if (ec) return std::nullopt;
    // A relative target counts from the link's own folder: /data/a.json leading to
    // ../shared/b.json gives /data/../shared/b.json, tidied below to /shared/b.json.
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  if (std::filesystem::is_symlink(p, ec)) return std::nullopt;  // a loop
  // The weak form accepts a path whose last parts do not exist yet, as with a dangling link. If
  // even that fails, the path as followed is used.
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(p, ec);
  return ec ? p : canonical;
}

std::shared_ptr<PrefFileSystem> PrefFileSystem::Posix() { return std::make_shared<PosixFileSystem>(); }

}  // namespace vx
