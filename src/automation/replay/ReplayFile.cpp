#include "automation/replay/ReplayFile.h"

#include <zlib.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/storage/AtomicFile.h"

#ifndef VEXA_VERSION
#define VEXA_VERSION "unknown"
#endif

namespace vexa::replay {

using nlohmann::json;

namespace {

// A level's attempt is a few tens of kilobytes; anything near this is not a replay.
constexpr std::size_t kMaxCompressed = 16u << 20;
constexpr std::size_t kMaxInflated = 256u << 20;
// Ten game hours at 50 frames a second: a file asking for more is not one we wrote.
constexpr std::int64_t kMaxFrames = 36000LL * 60;

const char* const kKinds[] = {"press", "move", "release", "ad_finish", "ad_close"};

bool Finite(float v) { return std::isfinite(v); }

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
          {"pointer", {{"x", h.pointerX}, {"y", h.pointerY}, {"down", h.pointerDown}}}};
}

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
    const bool fits = (p.kind == "int" && p.value.is_number_integer()) ||
                      (p.kind == "float" && p.value.is_number()) || (p.kind == "string" && p.value.is_string());
    if (!fits) throw std::invalid_argument("profile entry \"" + p.key + "\" is not a valid " + p.kind);
    h.profile.push_back(std::move(p));
  }
  h.relativeLevel = j.at("relativeLevel").get<int>();
  h.level = j.at("level").get<int>();
  h.screenWidth = j.at("screen").at(0).get<float>();
  h.screenHeight = j.at("screen").at(1).get<float>();
  if (!(h.screenWidth >= 64 && h.screenWidth <= 8192 && h.screenHeight >= 64 && h.screenHeight <= 8192))
    throw std::invalid_argument("screen size out of range");
  h.pointerX = j.at("pointer").at("x").get<float>();
  h.pointerY = j.at("pointer").at("y").get<float>();
  h.pointerDown = j.at("pointer").at("down").get<bool>();
  if (!Finite(h.pointerX) || !Finite(h.pointerY)) throw std::invalid_argument("pointer position is not finite");
  return h;
}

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

std::string Gzip(const std::string& text) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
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
    if (out.size() > kMaxInflated) rc = Z_MEM_ERROR;
  }
  const std::string why = z.msg ? z.msg : "";
  inflateEnd(&z);
  if (rc == Z_STREAM_END) return {};
  if (rc == Z_BUF_ERROR) return "truncated (the compressed data ends early)";
  if (rc == Z_MEM_ERROR) return "too large to be a replay";
  return "damaged (" + (why.empty() ? std::string("corrupt compressed data") : why) + ")";
}

const char* ToString(Event::Kind kind) { return kKinds[static_cast<int>(kind)]; }

std::string Write(const std::filesystem::path& file, const Replay& r) {
  std::string text = HeaderJson(r.header).dump() + "\n";
  for (const Event& e : r.events) {
    json j{{"f", e.frame}, {"e", ToString(e.kind)}};
    if (e.kind <= Event::Kind::Release) {
      j["x"] = e.x;
      j["y"] = e.y;
      j["down"] = e.down;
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
                 {"hash", e.hash}}}}
              .dump() +
          "\n";
  if (auto fail = vx::WriteFileAtomically(*vx::PrefFileSystem::Posix(), file, Gzip(text)))
    return std::string(fail->step) + ": " + fail->error.message();
  return {};
}

ReadResult Parse(const std::string& bytes, bool allowOtherVersion) {
  ReadResult out;
  std::string text;
  if (bytes.size() > kMaxCompressed) {
    out.error = "too large to be a replay";
    return out;
  }
  if (std::string why = Gunzip(bytes, text); !why.empty()) {
    out.error = why;
    return out;
  }
  std::istringstream in(text);
  std::string line;
  int n = 0;
  Replay r;
  bool ended = false;
  try {
    while (std::getline(in, line)) {
      ++n;
      if (ended) throw std::invalid_argument("lines after the end of the attempt");
      const json j = json::parse(line);
      if (n == 1) {
        if (!j.is_object() || j.value("replay", "") != "vexa") {
          out.error = "not a Vexa replay";
          return out;
        }
        if (j.value("format", 0) != kFormat) {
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
        r.end = End{FrameOf(e, 0), e.at("status").get<std::string>(), e.at("gems").get<double>(),
                    e.at("purpleBoxes").get<double>(), e.at("crowd").get<int>(), e.at("clock").get<double>(),
                    e.at("hash").get<std::string>()};
        ended = true;
      } else if (j.contains("hash")) {
        r.hashes.push_back({FrameOf(j, r.hashes.empty() ? 0 : r.hashes.back().frame), j.at("hash").get<std::string>()});
      } else {
        Event e;
        e.frame = FrameOf(j, r.events.empty() ? 0 : r.events.back().frame);
        const std::string kind = j.at("e").get<std::string>();
        int k = 0;
        while (k < 5 && kind != kKinds[k]) ++k;
        if (k == 5) throw std::invalid_argument("unknown event \"" + kind + "\"");
        e.kind = static_cast<Event::Kind>(k);
        if (e.kind <= Event::Kind::Release) {
          e.x = j.at("x").get<float>();
          e.y = j.at("y").get<float>();
          e.down = j.at("down").get<bool>();
          if (!Finite(e.x) || !Finite(e.y)) throw std::invalid_argument("position is not finite");
        }
        r.events.push_back(e);
      }
    }
  } catch (const std::exception& ex) {
    out.error = n <= 1 ? "not a Vexa replay (" + std::string(ex.what()) + ")"
                       : "damaged at line " + std::to_string(n) + " (" + ex.what() + ")";
    return out;
  }
  if (n == 0) {
    out.error = "empty";
    return out;
  }
  if (!ended) {
    out.error = "truncated (no end-of-attempt line)";
    return out;
  }
  if ((!r.events.empty() && r.events.back().frame > r.end.frame) ||
      (!r.hashes.empty() && r.hashes.back().frame > r.end.frame)) {
    out.error = "damaged (events after the end of the attempt)";
    return out;
  }
  out.replay = std::move(r);
  return out;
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
    if (bytes.size() > kMaxCompressed) break;
  }
  return Parse(bytes, allowOtherVersion);
}

}  // namespace vexa::replay
