#pragma once
// One attempt at a level as a file: JSON lines, gzip-compressed. The first line is the header
// (everything that decides the attempt), then pointer and ad events by frame, a state hash every
// second of game time, and the end of the attempt as the last line.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vexa::replay {

inline constexpr int kFormat = 1;
// The game's version as the tools report it; a replay holds the version that recorded it.
const std::string& GameVersion();

struct PrefEntry {
  std::string key;
  std::string kind;  // int, float, string
  nlohmann::json value;
};

struct Header {
  int format = kFormat;
  std::string game;
  std::uint64_t seed = 1;
  std::uint64_t randomState = 0;
  std::uint64_t randomInc = 0;
  std::map<std::string, std::string> tuning;  // the remote configuration in force
  std::vector<PrefEntry> profile;             // every stored entry at the start
  int relativeLevel = 0;                      // the consecutive-loss counter, kept in memory only
  int level = 1;
  float screenWidth = 1080.f, screenHeight = 1920.f;
  float pointerX = 0.f, pointerY = 0.f;  // where the finger was at the start
  bool pointerDown = false;
};

// What the game's input saw, applied before frame `frame` (counted from the attempt's start).
struct Event {
  enum class Kind { Press, Move, Release, AdFinish, AdClose };
  std::int64_t frame = 0;
  Kind kind = Kind::Move;
  float x = 0.f, y = 0.f;  // pixels, origin bottom-left
  bool down = false;       // the finger's state after the event
};

struct Hash {
  std::int64_t frame = 0;  // frames run since the start when it was taken
  std::string value;
};

struct End {
  std::int64_t frame = 0;
  std::string status;
  double gems = 0, purpleBoxes = 0;
  int crowd = 0;
  double clock = 0;
  std::string hash;
  bool operator==(const End&) const = default;
};

struct Replay {
  Header header;
  std::vector<Event> events;
  std::vector<Hash> hashes;
  End end;
};

const char* ToString(Event::Kind kind);

// Writes the whole file at once (a temporary file renamed over it); empty on success, else why.
std::string Write(const std::filesystem::path& file, const Replay& replay);

struct ReadResult {
  std::optional<Replay> replay;  // none: refused, with `error`
  std::string error;
  // Set when the file comes from another game version (refused unless allowed).
  std::string otherVersion;
};
// Refuses damaged, truncated and foreign files, and those of another game version unless
// `allowOtherVersion`.
ReadResult Read(const std::filesystem::path& file, bool allowOtherVersion);

// The same from bytes already read (the tests damage files in memory too).
ReadResult Parse(const std::string& gzipBytes, bool allowOtherVersion);

// The file's compression, both ways; Gunzip gives an empty error on success.
std::string Gzip(const std::string& text);
std::string Gunzip(const std::string& bytes, std::string& text);

}  // namespace vexa::replay
