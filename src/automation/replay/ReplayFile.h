#pragma once
// One attempt at a level as a file: JSON lines, gzip-compressed. The first line is the header
// (everything that decides the attempt), then pointer and ad events by frame, a state hash every
// second of game time, and the end of the attempt as the last line.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/AdSettings.h"

namespace vexa::replay {

// 2: the calendar clock, the ad network and outside events; 1 is still read.
inline constexpr int kFormat = 2;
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
  // The calendar clock the game reads at the start, in milliseconds since 1970 UTC.
  std::int64_t utcMs = 0;
  // The local ad network's settings; none: no network. A network starts afresh with the attempt.
  std::optional<vx::AdSettings> ads;
  // The ad kinds (banner, interstitial, rewarded) that were loaded at the start: a replay lets its
  // fresh network load them before the level is rebuilt.
  std::vector<std::string> adsLoaded;
};

// What the game's input saw, applied before frame `frame` (counted from the attempt's start).
struct Event {
  enum class Kind { Press, Move, Release, AdFinish, AdClose, Pause, Resume, Clock, Utc, Resize, Escape, Space };
  std::int64_t frame = 0;
  Kind kind = Kind::Move;
  float x = 0.f, y = 0.f;  // pixels, origin bottom-left; Resize: the new screen size
  bool down = false;       // the finger's state after the event
  double seconds = 0;      // Clock: time that passed outside the game
  std::int64_t utcMs = 0;  // Utc: the calendar clock set to this, in milliseconds since 1970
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

struct ReadResult {
  std::optional<Replay> replay;  // none: refused, with `error`
  std::string error;
  // Set when the file comes from another game version (refused unless allowed).
  std::string otherVersion;
};

// The attempt as JSON lines, and back. Reading refuses damaged, truncated and foreign text, and
// that of another game version unless `allowOtherVersion`. The compression around it is the
// host's: zlib natively, the browser's own streams on the web.
std::string ToText(const Replay& replay);
ReadResult FromText(const std::string& text, bool allowOtherVersion);

}  // namespace vexa::replay
