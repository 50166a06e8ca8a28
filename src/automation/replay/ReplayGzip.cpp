/*
 * Packs an attempt's JSON lines into gzip and back, and moves the bytes to and from disk. Read
 * gathers a file's bytes for Parse, which inflates them with Gunzip and gives the text to
 * FromText; Write runs the other way. Errors travel as strings, empty meaning success.
 */
#include "automation/replay/ReplayGzip.h"

#include <zlib.h>

#include <fstream>

#include "platform/storage/AtomicFile.h"

namespace vexa::replay {

namespace {

// A level's attempt is a few tens of kilobytes; anything near this is not a replay.
constexpr std::size_t kMaxCompressed = 16u << 20;
// Gzip can shrink repetitive data about a thousandfold, so the cap on compressed size alone would
// not bound memory.
constexpr std::size_t kMaxInflated = 256u << 20;

}  // namespace

std::string Gzip(const std::string& text) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip wrapper, whose first two bytes Gunzip
  // checks.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  // Room for the worst case, so one deflate call with Z_FINISH can take the whole text.
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string Gunzip(const std::string& bytes, std::string& out) {
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0x1f || static_cast<unsigned char>(bytes[1]) != 0x8b)
    return "not a replay (not gzip-compressed)";
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) return "cannot decompress (zlib)";
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  char buf[1 << 16];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
    // Checked after each 64 KiB piece, so the text passes the cap by at most one piece; the
    // borrowed code ends the loop.
    if (out.size() > kMaxInflated) rc = Z_MEM_ERROR;
  }
  const std::string why = z.msg ? z.msg : "";
  inflateEnd(&z);
  if (rc == Z_STREAM_END) return {};
  if (rc == Z_BUF_ERROR) return "truncated (the compressed data ends early)";
  if (rc == Z_MEM_ERROR) return "too large to be a replay";
  return "damaged (" + (why.empty() ? std::string("corrupt compressed data") : why) + ")";
}

std::string Write(const std::filesystem::path& file, const Replay& r) {
  if (auto fail = vx::WriteFileAtomically(*vx::PrefFileSystem::Posix(), file, Gzip(ToText(r))))
    return std::string(fail->step) + ": " + fail->error.message();
  return {};
}

ReadResult Parse(const std::string& bytes, bool allowOtherVersion) {
  ReadResult refused;
  std::string text;
  if (bytes.size() > kMaxCompressed)
    refused.error = "too large to be a replay";
  else
    refused.error = Gunzip(bytes, text);
  return refused.error.empty() ? FromText(text, allowOtherVersion) : refused;
}

ReadResult Read(const std::filesystem::path& file, bool allowOtherVersion) {
  std::ifstream in(file, std::ios::binary);
  ReadResult out;
  if (!in || std::filesystem::is_directory(file)) {
    out.error = "cannot be read";
    return out;
  }
  std::string bytes;
  char buf[1 << 16];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    bytes.append(buf, static_cast<std::size_t>(in.gcount()));
    // The bytes already exceed the cap here, so Parse refuses them by size and never inflates the
    // partial file.
    if (bytes.size() > kMaxCompressed) break;
  }
  return Parse(bytes, allowOtherVersion);
}

}  // namespace vexa::replay
