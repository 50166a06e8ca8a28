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

#include "platform/core/Clock.h"
#include "platform/core/Random.h"
#include "platform/services/AdSettings.h"
#include "platform/services/Notifications.h"

namespace vexa::replay {

// 2: the calendar clock, the ad network and outside events; 1 is still read. Later fields of 2
// (the zone, the network's generator, tuning events, the reminders at the end) are optional, so
// files without them play as before.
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
  // The network's generator at the start (its fills and failures); none: the fresh network's own.
  std::optional<vx::Random::State> adsRandom;
  // The local time zone around the attempt (gift timers, reminders); none: local time is UTC.
  std::optional<vx::ZoneTable> zone;
  // Game seconds since the game started: the screens' refreshes every second of game time fall at
  // the same moments of a replay when its fresh game starts the attempt in the same phase.
  std::optional<double> gameTime;
  // The reminders pending at the start: a pause mid-attempt schedules them again.
  std::optional<std::vector<vx::PendingNotification>> reminders;
};

// What the game's input saw, applied before frame `frame` (counted from the attempt's start).
struct Event {
  enum class Kind { Press, Move, Release, AdFinish, AdClose, Pause, Resume, Clock, Utc, Resize, Escape, Space, Tuning };
  std::int64_t frame = 0;
  Kind kind = Kind::Move;
  float x = 0.f, y = 0.f;  // pixels, origin bottom-left; Resize: the new screen size
  bool down = false;       // the finger's state after the event
  double seconds = 0;      // Clock: time that passed outside the game
  std::int64_t utcMs = 0;  // Utc: the calendar clock set to this, in milliseconds since 1970
  std::map<std::string, std::string> values{};  // Tuning: the remote configuration that arrived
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
  // The reminders left pending (their ids and times: a pause schedules them by local time), as 16
  // hex digits; empty in files from before they were recorded.
  std::string reminders;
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
