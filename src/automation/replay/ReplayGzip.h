#pragma once
// Replay files on disk: the JSON lines, gzip-compressed (zlib, native builds only).
#include <filesystem>
#include <string>

#include "automation/replay/ReplayFile.h"

namespace vexa::replay {

// Writes the whole file at once (a temporary file renamed over it); empty on success, else why.
std::string Write(const std::filesystem::path& file, const Replay& replay);

// Refuses damaged, truncated and foreign files, and those of another game version unless
// `allowOtherVersion`.
ReadResult Read(const std::filesystem::path& file, bool allowOtherVersion);

// The same from bytes already read (the tests damage files in memory too).
ReadResult Parse(const std::string& gzipBytes, bool allowOtherVersion);

// The file's compression, both ways; Gunzip gives an empty error on success.
std::string Gzip(const std::string& text);
std::string Gunzip(const std::string& bytes, std::string& text);

}  // namespace vexa::replay
