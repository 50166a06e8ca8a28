/*
 * Keeps typed preferences in a map and mirrors them to one JSON file, which each save rewrites
 * whole. Construction loads the file; from then on reads are answered from memory, and a change
 * sets dirty_ through Touch. Save is reached from Tick once changes settle, from the lifecycle
 * listener on pause or quit, from the destructor, or by a direct call. A failed write leaves
 * dirty_ set, and Tick spaces out the retries. newerFormat_ and damagedInPlace_ hold Save back, so
 * that a file that could not be read is not overwritten.
 */
#include "platform/storage/PrefStore.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/FloatText.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/XdgFolder.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/BoundedJson.h"
#include "platform/storage/DataFile.h"

namespace vx {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// Written into every save and compared on load: a 2 in the file counts as newer and blocks saving,
// a 0 counts as damage.
constexpr int kFormat = 1;

// Seconds. With the default debounce of 1 the extra delay runs 1, 2, 4, 8, 16, 32 and then stays
// at 60.
constexpr double kMaxRetryDelay = 60.0;

// These spellings are stored in the file and matched by ParseEntry; changing one makes existing
// profiles load as damaged.
const char* KindName(PrefKind k) {
  switch (k) {
    case PrefKind::Int: return "int";
    case PrefKind::Float: return "float";
    case PrefKind::String: return "string";
  }
  return "?";
}

// JSON has no NaN or infinities, and a float written as a double picks up noise digits
// ("1.2000000476837158"). Write the shortest text that reads back as the same float.
json EncodeFloat(float f) {
  // DecodeFloat knows these three strings. The sign and payload of a NaN are not kept.
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  const auto r = ToChars(buf, buf + sizeof buf, f);
  double d = 0.0;
  const auto back = FromChars(buf, r.ptr, d);
  // For 1.2f the text "1.2" parses to the double 1.2, which casts back to the same float, so 1.2
  // is stored. Comparing bits rather than values also tells -0 from 0.
  if (back.ec == std::errc{} &&
      std::bit_cast<std::uint32_t>(static_cast<float>(d)) == std::bit_cast<std::uint32_t>(f))
    return d;
  return static_cast<double>(f);  // exact, if longer
}

std::optional<float> DecodeFloat(const json& v) {
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (s == "Infinity") return std::numeric_limits<float>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
    return std::nullopt;
  }
  // Whole numbers pass too, so a 3 in the file reads as 3.0f.
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  // The shortest text of the largest float reads back a little above it; only values that would
  // round to infinity are out of range.
  constexpr double kOverflow = 0x1.ffffffp127;
  // The bound is the midpoint between the largest float, 0x1.fffffep127, and 2^128. 3.4028235e38
  // lies below it and rounds down to the largest float; the midpoint itself would round up to
  // infinity, hence >=.
  if (!std::isfinite(d) || std::fabs(d) >= kOverflow) return std::nullopt;
  return static_cast<float>(d);
}

}  // namespace

// fs_ and clock_ stay null here, so code that uses them must first check folder_, as Save does.
PrefStore::PrefStore() : self_(std::make_shared<PrefStore*>(this)) {}

// Members are initialised in the order the header declares them, so savesLate_ must stay declared
// after fs_ and readOnly_, which it reads.
PrefStore::PrefStore(fs::path folder, PrefStoreOptions options)
    : folder_(std::move(folder)),
      fs_(options.fileSystem ? std::move(options.fileSystem) : PrefFileSystem::Posix()),
      clock_(options.clock ? std::move(options.clock) : std::make_shared<SystemClock>()),
      readOnly_(options.readOnly),
      savesLate_(fs_->SavesLate() && !readOnly_),
      self_(std::make_shared<PrefStore*>(this)) {
  if (savesLate_) {
    // The file system is shared and may outlive the store, so the watcher holds only a weak
    // reference to the cell that points back here.
    std::weak_ptr<PrefStore*> weak = self_;
    fs_->WatchLateSaves([weak](std::string_view error) {
      const auto self = weak.lock();
      if (self && *self) (*self)->LateSaveEnded(error);
    });
  }
  Load();
}

// The cell is cleared before the last Save, so a late outcome or lifecycle call that arrives
// during or after it finds null and does nothing.
PrefStore::~PrefStore() {
  *self_ = nullptr;
  if (dirty_) Save();
}

fs::path PrefStore::DefaultFolder() { return XdgFolder(XdgKind::Data, "vexa"); }

fs::path PrefStore::filePath() const { return folder_ ? *folder_ / kFileName : fs::path(); }

bool PrefStore::HasKey(const std::string& key) const { return entries_.count(key) != 0; }

std::optional<PrefKind> PrefStore::Kind(const std::string& key) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return it->second.kind;
}

std::vector<std::string> PrefStore::Keys() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& [k, e] : entries_) out.push_back(k);
  return out;
}

// Setters have no clock, so they only raise changedSinceTick_; the next Tick turns it into a time.
void PrefStore::Touch() {
  dirty_ = true;
  changedSinceTick_ = true;
}

void PrefStore::Put(const std::string& key, Entry e) {
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    // Compare floats by bits so that NaN and -0 count as the same value written again.
    const bool same = it->second.kind == e.kind &&
                      (e.kind == PrefKind::Float
                           ? std::bit_cast<std::uint32_t>(it->second.f) == std::bit_cast<std::uint32_t>(e.f)
                           : it->second == e);
    // Writing the same value every frame thus neither causes a save nor pushes a pending one back.
    if (same) return;
    it->second = std::move(e);
  } else {
    entries_.emplace(key, std::move(e));
  }
  Touch();
}

void PrefStore::SetInt(const std::string& key, std::int32_t value) {
  Entry e;
  e.kind = PrefKind::Int;
  e.i = value;
  Put(key, std::move(e));
}

void PrefStore::SetFloat(const std::string& key, float value) {
  Entry e;
  e.kind = PrefKind::Float;
  e.f = value;
  Put(key, std::move(e));
}

void PrefStore::SetString(const std::string& key, std::string value) {
  Entry e;
  e.kind = PrefKind::String;
  e.s = std::move(value);
  Put(key, std::move(e));
}

std::int32_t PrefStore::GetInt(const std::string& key, std::int32_t fallback) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return fallback;
  return it->second.kind == PrefKind::Int ? it->second.i : 0;
}

float PrefStore::GetFloat(const std::string& key, float fallback) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return fallback;
  return it->second.kind == PrefKind::Float ? it->second.f : 0.f;
}

std::string PrefStore::GetString(const std::string& key, std::string fallback) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return fallback;
  return it->second.kind == PrefKind::String ? it->second.s : std::string();
}

void PrefStore::DeleteKey(const std::string& key) {
  if (entries_.erase(key)) Touch();
}

void PrefStore::DeleteAll() {
  if (entries_.empty()) return;
  entries_.clear();
  Touch();
}

void PrefStore::Load() {
  // Must come before the read: it sets target_, which targetPath() depends on.
  PrepareFolder();
  const DataFileRead file = ReadDataFile(*fs_, targetPath(), kProfileMaxBytes);
  // No file there (or no folder to hold one yet): a fresh profile, nothing to protect.
  if (file.status == DataFileRead::Status::Missing) return;
  // Parsed into a local map, because ParseProfile may have filled part of it before it meets a bad
  // entry.
  std::map<std::string, Entry> loaded;
  const std::string damage = file.ok() ? ParseProfile(file.text, loaded) : "unreadable: " + file.problem;
  if (!damage.empty()) {
    SetAsideDamaged(damage);
    return;
  }
  // A newer format also arrives here, with an empty map.
  entries_ = std::move(loaded);
}

void PrefStore::PrepareFolder() {
  if (!readOnly_) {
    // Asked beforehand, since CreateFolders also succeeds for a folder that was already there.
    const bool existed = fs_->Exists(*folder_);
    if (const std::error_code ec = fs_->CreateFolders(*folder_))
      LogWarning("Prefs: cannot create the data folder (" + ec.message() + "); changes stay in memory");
    else if (!existed)
      Log("Prefs: created the data folder " + folder_->string());
  }
  if (const auto link = fs_->LinkTarget(filePath())) {
    // Saves replace the file the link points to, beside it, so that the link keeps working.
    target_ = *link;
    Log(std::string("Prefs: ") + kFileName + " is a link to " + target_.string() + "; saving there");
  }
  // Comes after the link is resolved, because the temporary names are built from targetPath().
  if (!readOnly_) ClearStaleTemps();
}

std::string PrefStore::ParseProfile(const std::string& text, std::map<std::string, Entry>& out) {
  std::string why;
  const json doc = ParseBoundedJson(text, kProfileMaxBytes, &why).value_or(json(json::value_t::discarded));
  if (doc.is_discarded()) return "not valid JSON: " + why;
  if (std::string bad = CheckLayout(doc); !bad.empty() || newerFormat_) return bad;
  // CheckLayout has proved that "entries" exists; on a const document, operator[] with a missing
  // key is undefined. One bad entry condemns the whole file.
  for (const auto& [key, item] : doc["entries"].items()) {
    Entry e;
    if (std::string bad = ParseEntry(item, e); !bad.empty()) return bad;
    out.emplace(key, std::move(e));
  }
  return "";
}

std::string PrefStore::CheckLayout(const json& doc) {
  // "format" must be a JSON integer, so 1.0 is refused. The checks run left to right, each making
  // the next lookup valid.
  if (!doc.is_object() || !doc.contains("format") || !doc["format"].is_number_integer() ||
      !doc.contains("entries") || !doc["entries"].is_object())
    return "unexpected layout";
  const std::int64_t format = doc["format"].get<std::int64_t>();
  if (format > kFormat) {
    // A later version's profile: this one cannot read it, and writing over it would lose it.
    newerFormat_ = format;
    LogWarning(std::string("Prefs: ") + kFileName + " has format " + std::to_string(format) +
               ", newer than this version reads (" + std::to_string(kFormat) +
               "); leaving it untouched and not saving this session");
    return "";
  }
  if (format != kFormat) return "unknown format " + doc["format"].dump();
  return "";
}

// Other members of the item are ignored, and the next save drops them.
std::string PrefStore::ParseEntry(const json& item, Entry& e) {
  if (!item.is_object() || !item.contains("kind") || !item["kind"].is_string() || !item.contains("value"))
    return "entry without kind and value";
  const std::string& kind = item["kind"].get_ref<const std::string&>();
  const json& v = item["value"];
  if (kind == "int") {
    e.kind = PrefKind::Int;
    const auto i = JsonToInt(v);
    if (!i) return "int entry with a value that is not a 32-bit integer";
    e.i = *i;
  } else if (kind == "float") {
    e.kind = PrefKind::Float;
    const auto f = DecodeFloat(v);
    if (!f) return "float entry with a value that is not a float";
    e.f = *f;
  } else if (kind == "string") {
    e.kind = PrefKind::String;
    if (!v.is_string()) return "string entry with a value that is not text";
    e.s = v.get<std::string>();
  } else {
    return "unknown kind \"" + kind + "\"";
  }
  return "";
}

void PrefStore::ClearStaleTemps() {
  // A save that died half-way leaves its temporary file; the real file is still whole.
  for (int n = 0; n < kAtomicTempNames; ++n) {
    const fs::path temp = AtomicTempPath(targetPath(), n);
    if (!fs_->Exists(temp)) continue;
    if (const std::error_code ec = fs_->Remove(temp))
      LogWarning("Prefs: cannot clear the stale " + temp.filename().string() + " (" + ec.message() +
                 "); saving under another name");
  }
}

// Returns true once the name prefs.json is free for a new file. Load calls it first; Save calls it
// again while damagedInPlace_ is set, so a move that failed is retried before each write.
bool PrefStore::SetAsideDamaged(const std::string& reason) {
  damagedReason_ = reason;
  if (readOnly_) return false;
  // Works on filePath(), not targetPath(): when prefs.json is a link, the link is what moves, and
  // later saves create a regular file in its place.
  const fs::path target = DamagedName(*fs_, filePath(), clock_->UtcNow());
  if (const std::error_code ec = fs_->Rename(filePath(), target)) {
    if (ec == std::errc::no_such_file_or_directory && !fs_->Exists(filePath())) {
      // Gone since it was found: there is nothing left to protect.
      damagedInPlace_ = false;
      return true;
    }
    // Overwriting it would lose whatever can still be recovered from it by hand.
    damagedInPlace_ = true;
    LogWarning(std::string("Prefs: ") + kFileName + " is damaged (" + reason + ") and could not be set aside (" +
        ec.message() + "); starting from defaults and leaving it untouched");
    return false;
  }
  // Asks for the rename to be made durable before a save puts a new file under the freed name.
  fs_->SyncFolder(*folder_);
  damagedInPlace_ = false;
  setAside_ = target;
  target_.clear();  // a link that was set aside no longer leads anywhere
  LogWarning(std::string("Prefs: ") + kFileName + " is damaged (" + reason + "); set aside as " +
      target.filename().string() + "; starting from defaults");
  return true;
}

bool PrefStore::Save() {
  if (!folder_) {
    dirty_ = false;
    return true;
  }
  if (!dirty_) return true;
  // A refusal, not a failed write: the failure counters stay as they are and the changes stay
  // pending.
  if (!writable()) return false;
  if (damagedInPlace_ && !SetAsideDamaged(damagedReason_)) {
    ++failedInARow_;
    anySaveFailed_ = true;
    return false;
  }

  json entries = json::object();
  for (const auto& [key, e] : entries_) {
    json v;
    switch (e.kind) {
      case PrefKind::Int: v = e.i; break;
      case PrefKind::Float: v = EncodeFloat(e.f); break;
      case PrefKind::String: v = e.s; break;
    }
    entries[key] = json{{"kind", KindName(e.kind)}, {"value", std::move(v)}};
  }
  const json doc{{"format", kFormat}, {"entries", std::move(entries)}};
  std::string text;
  try {
    text = doc.dump(1);
  } catch (const json::exception&) {
    // Text that is not UTF-8 cannot go into JSON as it is; keep the rest of the profile.
    LogWarning("Prefs: some text is not valid UTF-8; saving it with replacement characters");
    // Only the file gets the replacements; the entries in memory keep their original bytes until
    // the profile is loaded again.
    text = doc.dump(1, ' ', false, json::error_handler_t::replace);
  }
  text += '\n';
  if (!WriteFile(text)) {
    ++failedInARow_;
    anySaveFailed_ = true;
    return false;
  }
  // Where the save is kept only later, that copy's outcome counts instead.
  if (!savesLate_) failedInARow_ = 0;
  // With a late-saving file system this is provisional: LateSaveEnded sets dirty_ again if the
  // copy fails.
  dirty_ = false;
  return true;
}

void PrefStore::LateSaveEnded(std::string_view error) {
  if (error.empty()) {
    failedInARow_ = 0;
    retryDelay_ = 0.0;
    return;
  }
  LogWarning(std::string("Prefs: the saved profile was not kept (") + std::string(error) +
             "); keeping changes for a later try");
  ++failedInARow_;
  anySaveFailed_ = true;
  // Written again after a growing pause, counted from the next tick.
  dirty_ = true;
  changedSinceTick_ = true;
  // With a debounce of 1, the first failure gives a delay of 1 and a retry 2 seconds after the
  // next tick, the second a delay of 2 and a retry after 3.
  retryDelay_ = std::min(kMaxRetryDelay, std::max(debounceSeconds, retryDelay_ * 2.0));
}

bool PrefStore::WriteFile(const std::string& text) {
  if (const auto failed = WriteFileAtomically(*fs_, targetPath(), text)) {
    LogWarning(std::string("Prefs: saving failed at ") + failed->step + " (" + failed->error.message() +
        "); keeping changes for a later try");
    return false;
  }
  return true;
}

void PrefStore::Attach(Scene& scene) {
  std::weak_ptr<PrefStore*> weak = self_;
  scene.AddLifecycleListener([weak](bool paused, bool quitting) {
    const auto self = weak.lock();
    if (!self || !*self) return;
    // Skips the debounce, as there may be no further tick. Coming back from a pause, with both
    // flags false, saves nothing.
    if (paused || quitting) (*self)->Save();
  });
}

void PrefStore::Tick(double realNow) {
  // Each further change restarts the wait: with a debounce of 1, changes seen at 10.0 and 10.5 are
  // saved by the first tick at 11.5 or later.
  if (changedSinceTick_) {
    lastChange_ = realNow;
    changedSinceTick_ = false;
  }
  if (!dirty_ || realNow - lastChange_ < debounceSeconds + retryDelay_) return;
  if (Save()) {
    // A late save has only been handed over at this point, so the delay stands until LateSaveEnded
    // reports success.
    if (!savesLate_) retryDelay_ = 0.0;
    return;
  }
  retryDelay_ = std::min(kMaxRetryDelay, std::max(debounceSeconds, retryDelay_ * 2.0));
  // Counts the next wait from this attempt; otherwise the time already passed since the change
  // would shorten it.
  lastChange_ = realNow;
}

}  // namespace vx
