/*
 * Reads, writes and sets aside small files through whatever PrefFileSystem it is given, keeping no
 * state between calls. Reading turns system errors into Missing or Refused, and ReadDataJson adds
 * bounded parsing on top. Writing resolves a link first and replaces its target, while setting
 * aside renames the path itself.
 */
#include "platform/storage/DataFile.h"

#include "platform/storage/BoundedJson.h"

namespace vx {
namespace fs = std::filesystem;

namespace {

// The closing Z means UTC, so `t` has to be in UTC. Stamps within one second are equal, which is
// why DamagedName may add a number.
std::string Stamp(DateTime t) {
  // 20260101T120000Z: sortable and free of characters file systems dislike.
  std::string out;
  for (char c : FormatDateTime(t)) {  // yyyy-MM-dd HH:mm:ss
    if (c == ' ')
      out += 'T';
    else if (c != '-' && c != ':')
      out += c;
  }
  return out + "Z";
}

}  // namespace

DataFileRead ReadDataFile(PrefFileSystem& fs, const fs::path& file, std::size_t maxBytes) {
  DataFileRead r;
  const std::error_code ec = fs.ReadAtMost(file, r.text, maxBytes);
  if (!ec) {
    r.status = DataFileRead::Status::Read;
    return r;
  }
  // A read that fails midway can leave part of the content here. The status is still Missing, its
  // default, when the next check returns.
  r.text.clear();
  // No file there (or no folder to hold one yet).
  if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) return r;
  r.status = DataFileRead::Status::Refused;
  if (ec == std::errc::file_too_large)
    r.problem = "larger than " + std::to_string(maxBytes) + " bytes";
  else if (ec == std::errc::is_a_directory)
    r.problem = "a folder, not a file";
  else if (ec == std::errc::invalid_argument)
    r.problem = "not a regular file (a FIFO, socket or device)";
  else
    r.problem = ec.message();
  return r;
}

std::optional<nlohmann::json> ReadDataJson(PrefFileSystem& fs, const fs::path& file, std::size_t maxBytes,
                                           std::string* problem) {
  // Cleared first, because callers take an empty `problem` with no value to mean that the file is
  // missing.
  if (problem) problem->clear();
  DataFileRead r = ReadDataFile(fs, file, maxBytes);
  if (!r.ok()) {
    if (problem) *problem = std::move(r.problem);
    return std::nullopt;
  }
  // A file of zero bytes is read successfully and fails here, so it counts as invalid and not as
  // missing.
  std::string why;
  auto j = ParseBoundedJson(r.text, maxBytes, &why);
  if (!j && problem) *problem = "not valid JSON: " + why;
  return j;
}

fs::path DataFileTarget(PrefFileSystem& fs, const fs::path& file) {
  if (auto link = fs.LinkTarget(file)) return *link;
  return file;
}

std::optional<AtomicWriteFailure> WriteDataFile(PrefFileSystem& fs, const fs::path& file, std::string_view text) {
  return WriteFileAtomically(fs, DataFileTarget(fs, file), text);
}

// The name must be free because a POSIX rename silently replaces an existing file. A second
// damaged file in the same second gets the ending -1.
fs::path DamagedName(PrefFileSystem& fs, const fs::path& file, DateTime now) {
  const std::string base = file.filename().string() + ".damaged-" + Stamp(now);
  fs::path target = file.parent_path() / base;
  for (int n = 1; fs.Exists(target); ++n) target = file.parent_path() / (base + "-" + std::to_string(n));
  return target;
}

std::optional<fs::path> SetAsideDataFile(PrefFileSystem& fs, const fs::path& file, DateTime now,
                                         std::error_code* error) {
  const fs::path target = DamagedName(fs, file, now);
  if (const std::error_code ec = fs.Rename(file, target)) {
    if (error) *error = ec;
    return std::nullopt;
  }
  // The result is ignored because the file has already moved. A bare file name has an empty
  // parent, which stands for the current folder.
  fs.SyncFolder(file.parent_path().empty() ? fs::path(".") : file.parent_path());
  return target;
}

}  // namespace vx
