/*
 * Converts a Replay to text and back, one JSON object per line: the header, the events, the
 * hashes, then the end. ToText writes them in that order; FromText takes the first line as the
 * header and tells the others apart by an "end" or "hash" key, anything else being an event. The
 * helpers throw on bad values, and FromText turns that into an error message carrying the line
 * number. A replay is returned only after the whole text has passed.
 */
#include "automation/replay/ReplayFile.h"

#include <cmath>
#include <sstream>

#ifndef VEXA_VERSION
// Files from a build without a version carry this word, and match only builds that lack one too.
#define VEXA_VERSION "unknown"
#endif

namespace vexa::replay {

using nlohmann::json;

namespace {

// Ten game hours at 50 frames a second: a file asking for more is not one we wrote.
constexpr std::int64_t kMaxFrames = 36000LL * 60;

// The order must follow Event::Kind: ToString indexes the table by the enum's value, and FromText
// casts the position found back to the enum. "clock" at index 7 has to be the kind with value 7,
// so a new kind goes in the same place in both.
const char* const kKinds[] = {"press",  "move",   "release", "ad_finish", "ad_close", "pause", "resume",
                              "clock",  "utc",    "resize",  "escape",    "space",    "tuning"};
constexpr int kKindCount = sizeof kKinds / sizeof kKinds[0];
// The longest a clock jump can be: what advance_clock takes, ten days.
constexpr double kMaxClockJump = 864000.0;

// Null stands for no settings, and AdsFrom turns it back into nullopt.
json AdsJson(const std::optional<vx::AdSettings>& a) {
  if (!a) return nullptr;
  return {{"fill", a->fill},
          {"loadSeconds", a->loadSeconds},
          {"failLoad", a->failLoad},
          {"failShow", a->failShow},
          {"withholdReward", a->withholdReward},
          {"videoSeconds", a->videoSeconds},
          {"loseClosed", a->loseClosed},
          {"seed", a->seed}};
}

std::optional<vx::AdSettings> AdsFrom(const json& j) {
  if (j.is_null()) return std::nullopt;
  // The network's own reader checks every key and range.
  std::string why;
  // ParseJson takes text, so the parsed value is dumped again. Its reason for refusing ends up in
  // FromText's error.
  auto a = vx::AdSettings::ParseJson(j.dump(), vx::AdSettings{}, &why);
  if (!a) throw std::invalid_argument("ads: " + why);
  return a;
}

// The widest offset any zone has had, in seconds, and changes enough for years of a real zone.
constexpr std::int64_t kMaxZoneOffset = 18 * 3600;
constexpr std::size_t kMaxZoneChanges = 64;

// Each change is a pair: the instant as its raw tick count, then the offset in whole seconds. An
// offset of one hour is written as 3600.
json ZoneJson(const std::optional<vx::ZoneTable>& z) {
  if (!z) return nullptr;
  json changes = json::array();
  for (const auto& [when, to] : z->changes)
    changes.push_back({when.time_since_epoch().count(), std::chrono::duration_cast<std::chrono::seconds>(to).count()});
  return {{"offset", std::chrono::duration_cast<std::chrono::seconds>(z->offset).count()}, {"changes", std::move(changes)}};
}

// Used for the base offset and for each change. Both limits are included: 64800 seconds passes,
// 64801 throws.
vx::Duration OffsetFrom(const json& j) {
  const auto s = j.get<std::int64_t>();
  if (s < -kMaxZoneOffset || s > kMaxZoneOffset) throw std::invalid_argument("zone offset out of range");
  return std::chrono::seconds{s};
}

std::optional<vx::ZoneTable> ZoneFrom(const json& j) {
  if (j.is_null()) return std::nullopt;
  vx::ZoneTable z;
  z.offset = OffsetFrom(j.at("offset"));
  const json& changes = j.at("changes");
  if (!changes.is_array() || changes.size() > kMaxZoneChanges) throw std::invalid_argument("zone changes out of range");
  for (const json& c : changes) {
    const vx::DateTime when{vx::Duration{c.at(0).get<std::int64_t>()}};
    // Instants must strictly increase, so two changes at the same instant are refused as well.
    if (!z.changes.empty() && when <= z.changes.back().first) throw std::invalid_argument("zone changes out of order");
    z.changes.emplace_back(when, OffsetFrom(c.at(1)));
  }
  return z;
}

// Both numbers are needed to resume the generator at the same point, so the reader asks for both
// whenever the value is not null.
json RandomJson(const std::optional<vx::Random::State>& r) {
  if (!r) return nullptr;
  return {{"state", r->state}, {"inc", r->inc}};
}

// Null and an empty array mean different things: no list was recorded, or a list with nothing in
// it. RemindersFrom keeps them apart, so neither may be folded into the other.
json RemindersJson(const std::optional<std::vector<vx::PendingNotification>>& list) {
  if (!list) return nullptr;
  json out = json::array();
  for (const vx::PendingNotification& p : *list)
    out.push_back({{"id", p.id},
                   {"channel", p.channel},
                   {"title", p.notification.title},
                   {"text", p.notification.text},
                   {"fire", p.notification.fireTime.time_since_epoch().count()}});
  return out;
}

std::optional<std::vector<vx::PendingNotification>> RemindersFrom(const json& j) {
  if (j.is_null()) return std::nullopt;
  std::vector<vx::PendingNotification> out;
  // Sixteen reminders pass, seventeen are refused before any is read.
  if (!j.is_array() || j.size() > 16) throw std::invalid_argument("reminders out of range");
  for (const json& p : j)
    out.push_back({p.at("id").get<int>(), p.at("channel").get<std::string>(),
                   {p.at("title").get<std::string>(), p.at("text").get<std::string>(),
                    vx::DateTime{vx::Duration{p.at("fire").get<std::int64_t>()}}}});
  return out;
}

bool Finite(float v) { return std::isfinite(v); }
// Limits are inclusive, and shared by the header and resize events so that a replay cannot reach a
// size through one that the other refuses. A NaN fails, since its comparisons are false.
bool ScreenFits(float w, float h) { return w >= 64 && w <= 8192 && h >= 64 && h <= 8192; }

// A braced list becomes an object only when each item is a pair that starts with a string. So
// "screen" comes out as the array [width, height], which HeaderFrom reads by index. A key renamed
// here must be renamed there too.
json HeaderJson(const Header& h) {
  json profile = json::array();
  for (const PrefEntry& e : h.profile) profile.push_back({{"key", e.key}, {"kind", e.kind}, {"value", e.value}});
  return {{"replay", "vexa"},
          {"format", h.format},
          {"game", h.game},
          {"seed", h.seed},
          {"random", {{"state", h.randomState}, {"inc", h.randomInc}}},
          {"tuning", h.tuning},
          {"profile", std::move(profile)},
          {"relativeLevel", h.relativeLevel},
          {"level", h.level},
          {"screen", {h.screenWidth, h.screenHeight}},
          {"pointer", {{"x", h.pointerX}, {"y", h.pointerY}, {"down", h.pointerDown}}},
          {"utc", h.utcMs},
          {"ads", AdsJson(h.ads)},
          {"adsLoaded", h.adsLoaded},
          {"adsRandom", RandomJson(h.adsRandom)},
          {"zone", ZoneJson(h.zone)},
          {"reminders", RemindersJson(h.reminders)},
          {"time", h.gameTime ? json(*h.gameTime) : json(nullptr)}};
}

// Fields read with at() are required: a missing one throws. Those guarded by contains() or read
// with value() came later or may be null, and leave the Header's default when absent.
Header HeaderFrom(const json& j) {
  Header h;
  h.format = j.at("format").get<int>();
  h.game = j.at("game").get<std::string>();
  h.seed = j.at("seed").get<std::uint64_t>();
  h.randomState = j.at("random").at("state").get<std::uint64_t>();
  h.randomInc = j.at("random").at("inc").get<std::uint64_t>();
  h.tuning = j.at("tuning").get<std::map<std::string, std::string>>();
  for (const json& e : j.at("profile")) {
    PrefEntry p{e.at("key").get<std::string>(), e.at("kind").get<std::string>(), e.at("value")};
    // The stored value must have the type its kind names: an "int" of 1.5 is refused, a "float" of
    // 3 is accepted. An unknown kind matches none of the three and is refused too.
    const bool fits = (p.kind == "int" && p.value.is_number_integer()) ||
                      (p.kind == "float" && p.value.is_number()) || (p.kind == "string" && p.value.is_string());
    if (!fits) throw std::invalid_argument("profile entry \"" + p.key + "\" is not a valid " + p.kind);
    h.profile.push_back(std::move(p));
  }
  h.relativeLevel = j.at("relativeLevel").get<int>();
  h.level = j.at("level").get<int>();
  h.screenWidth = j.at("screen").at(0).get<float>();
  h.screenHeight = j.at("screen").at(1).get<float>();
  // Checked before a game is built from it, since SessionFor uses this size for the new session.
  if (!ScreenFits(h.screenWidth, h.screenHeight))
    throw std::invalid_argument("screen size out of range");
  h.pointerX = j.at("pointer").at("x").get<float>();
  h.pointerY = j.at("pointer").at("y").get<float>();
  h.pointerDown = j.at("pointer").at("down").get<bool>();
  if (!Finite(h.pointerX) || !Finite(h.pointerY)) throw std::invalid_argument("pointer position is not finite");
  // Format 1 had neither: the virtual calendar's start and no network.
  if (j.contains("utc")) h.utcMs = j.at("utc").get<std::int64_t>();
  if (j.contains("ads")) h.ads = AdsFrom(j.at("ads"));
  if (j.contains("adsLoaded")) h.adsLoaded = j.at("adsLoaded").get<std::vector<std::string>>();
  // One unknown name rejects the whole header instead of being skipped.
  for (const std::string& kind : h.adsLoaded)
    if (kind != "banner" && kind != "interstitial" && kind != "rewarded")
      throw std::invalid_argument("adsLoaded: no ad kind \"" + kind + "\"");
  // Files from before these were recorded: the fresh network's generator, local time as UTC.
  if (const json r = j.value("adsRandom", json()); !r.is_null())
    h.adsRandom = vx::Random::State{r.at("state").get<std::uint64_t>(), r.at("inc").get<std::uint64_t>()};
  // A missing key is read as null, so old files and files that recorded none both give nullopt.
  h.zone = ZoneFrom(j.value("zone", json()));
  h.reminders = RemindersFrom(j.value("reminders", json()));
  if (const json t = j.value("time", json()); !t.is_null()) {
    h.gameTime = t.get<double>();
    // Written as a negated range so that NaN, which fails every comparison, is refused too. Zero
    // passes, 1e9 does not.
    if (!(*h.gameTime >= 0 && *h.gameTime < 1e9)) throw std::invalid_argument("time out of range");
  }
  return h;
}

// Reads a line's frame, which may equal `after` but not precede it, since several events can fall
// in one frame. After an event at 40, another at 40 passes and one at 39 throws. The first line of
// a sort is read with 0, which rules out negative frames.
std::int64_t FrameOf(const json& j, std::int64_t after) {
  const auto f = j.at("f").get<std::int64_t>();
  if (f < after || f > kMaxFrames) throw std::invalid_argument("frame " + std::to_string(f) + " out of order");
  return f;
}

}  // namespace

const std::string& GameVersion() {
  static const std::string v = VEXA_VERSION;
  return v;
}

const char* ToString(Event::Kind kind) { return kKinds[static_cast<int>(kind)]; }

// Relies on dump() escaping line breaks inside strings: each object stays on one line, which
// FromText needs as it splits the text before parsing.
std::string ToText(const Replay& r) {
  std::string text = HeaderJson(r.header).dump() + "\n";
  for (const Event& e : r.events) {
    json j{{"f", e.frame}, {"e", ToString(e.kind)}};
    // Press, Move and Release must stay the first three kinds for this comparison to pick the
    // pointer events. Kinds with no branch below, such as pause, carry just their frame and name.
    if (e.kind <= Event::Kind::Release) {
      j["x"] = e.x;
      j["y"] = e.y;
      j["down"] = e.down;
    } else if (e.kind == Event::Kind::Clock) {
      j["s"] = e.seconds;
    } else if (e.kind == Event::Kind::Utc) {
      j["ms"] = e.utcMs;
    } else if (e.kind == Event::Kind::Resize) {
      j["w"] = e.x;
      j["h"] = e.y;
    } else if (e.kind == Event::Kind::Tuning) {
      j["values"] = e.values;
    }
    text += j.dump() + "\n";
  }
  for (const Hash& h : r.hashes) text += json{{"f", h.frame}, {"hash", h.value}}.dump() + "\n";
  const End& e = r.end;
  text += json{{"end",
                {{"f", e.frame},
                 {"status", e.status},
                 {"gems", e.gems},
                 {"purpleBoxes", e.purpleBoxes},
                 {"crowd", e.crowd},
                 {"clock", e.clock},
                 {"hash", e.hash},
                 {"reminders", e.reminders}}}}
              .dump() +
          "\n";
  return text;
}

// With allowOtherVersion a replay from another game version is read all the same; otherVersion
// then still names that version, so the caller can tell. On failure `error` says why and no replay
// is set.
ReadResult FromText(const std::string& text, bool allowOtherVersion) {
  ReadResult out;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  Replay r;
  bool ended = false;
  try {
    while (std::getline(in, line)) {
      ++n;
      // Tested before parsing, so even a blank extra line is refused. The newline ToText writes
      // last is fine: getline yields no further line for it.
      if (ended) throw std::invalid_argument("lines after the end of the attempt");
      const json j = json::parse(line);
      if (n == 1) {
        if (!j.is_object() || j.value("replay", "") != "vexa") {
          out.error = "not a Vexa replay";
          return out;
        }
        // Format 1 is read as well; HeaderFrom fills in what it lacks.
        if (const int format = j.value("format", 0); format != kFormat && format != 1) {
          out.error = "replay format " + j.value("format", json(nullptr)).dump() + " is not supported (this build reads " +
                      std::to_string(kFormat) + ")";
          return out;
        }
        r.header = HeaderFrom(j);
        if (r.header.game != GameVersion()) {
          out.otherVersion = r.header.game;
          if (!allowOtherVersion) {
            out.error = "recorded by Vexa " + r.header.game + ", this is Vexa " + GameVersion() +
                        "; --force replays it anyway, but it may diverge";
            return out;
          }
        }
        continue;
      }
      if (j.contains("end")) {
        const json& e = j.at("end");
        // Files without reminders give an empty string here, which Check takes as nothing to
        // compare.
        r.end = End{FrameOf(e, 0), e.at("status").get<std::string>(), e.at("gems").get<double>(),
                    e.at("purpleBoxes").get<double>(), e.at("crowd").get<int>(), e.at("clock").get<double>(),
                    e.at("hash").get<std::string>(), e.value("reminders", "")};
        ended = true;
      } else if (j.contains("hash")) {
        // Hashes and events are each held to their own order. ToText writes all events before the
        // first hash, so a hash at frame 50 may well follow an event at 900.
        r.hashes.push_back({FrameOf(j, r.hashes.empty() ? 0 : r.hashes.back().frame), j.at("hash").get<std::string>()});
      } else {
        Event e;
        e.frame = FrameOf(j, r.events.empty() ? 0 : r.events.back().frame);
        const std::string kind = j.at("e").get<std::string>();
        // The position found is the kind's value. Running off the table means an unknown name,
        // which is refused because leaving an event out would change the attempt.
        int k = 0;
        while (k < kKindCount && kind != kKinds[k]) ++k;
        if (k == kKindCount) throw std::invalid_argument("unknown event \"" + kind + "\"");
        e.kind = static_cast<Event::Kind>(k);
        if (e.kind <= Event::Kind::Release) {
          e.x = j.at("x").get<float>();
          e.y = j.at("y").get<float>();
          e.down = j.at("down").get<bool>();
          if (!Finite(e.x) || !Finite(e.y)) throw std::invalid_argument("position is not finite");
        } else if (e.kind == Event::Kind::Clock) {
          e.seconds = j.at("s").get<double>();
          // A clock event can only move forward, and a jump of zero is allowed.
          if (!(e.seconds >= 0 && e.seconds <= kMaxClockJump)) throw std::invalid_argument("clock jump out of range");
        } else if (e.kind == Event::Kind::Utc) {
          e.utcMs = j.at("ms").get<std::int64_t>();
        } else if (e.kind == Event::Kind::Resize) {
          e.x = j.at("w").get<float>();
          e.y = j.at("h").get<float>();
          if (!ScreenFits(e.x, e.y)) throw std::invalid_argument("screen size out of range");
        } else if (e.kind == Event::Kind::Tuning) {
          e.values = j.at("values").get<std::map<std::string, std::string>>();
        }
        r.events.push_back(e);
      }
    }
  } catch (const std::exception& ex) {
    // n is the line being read when the exception came. Trouble in the first line means the text
    // is probably no replay at all; from the second line on, the file is reported as damaged
    // there.
    out.error = n <= 1 ? "not a Vexa replay (" + std::string(ex.what()) + ")"
                       : "damaged at line " + std::to_string(n) + " (" + ex.what() + ")";
    return out;
  }
  if (n == 0) {
    out.error = "empty";
    return out;
  }
  // This catches text cut off between lines. A cut inside a line leaves broken JSON and is
  // reported above as damage.
  if (!ended) {
    out.error = "truncated (no end-of-attempt line)";
    return out;
  }
  // An event or hash on the end frame itself is valid: an attempt stopped while running can have a
  // hash from the very frame it ends on. The last entries are enough to test, as FrameOf has kept
  // both lists in order.
  if ((!r.events.empty() && r.events.back().frame > r.end.frame) ||
      (!r.hashes.empty() && r.hashes.back().frame > r.end.frame)) {
    out.error = "damaged (events after the end of the attempt)";
    return out;
  }
  out.replay = std::move(r);
  return out;
}

}  // namespace vexa::replay
