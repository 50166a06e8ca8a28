#pragma once
// Persistent key-value preferences: typed int, float and text entries, kept in memory and in one
// JSON file in the player's data folder.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Clock.h"
#include "platform/storage/PrefFileSystem.h"

namespace vx {

class Scene;

enum class PrefKind { Int, Float, String };

struct PrefStoreOptions {
  // Null: the real file system.
  std::shared_ptr<PrefFileSystem> fileSystem;
  // Dates the name a damaged file is set aside under. Null: the system clock.
  std::shared_ptr<Clock> clock;
  // Only looks: creates no folder, removes no leftover, sets no damaged file aside, never saves.
  bool readOnly = false;
};

class PrefStore {
 public:
  static constexpr const char* kFileName = "prefs.json";

  // Memory only: nothing is read or written (tests, scratch profiles).
  PrefStore();
  // Loads prefs.json from the folder (created if missing). A damaged file is set aside, logged,
  // and the store starts empty. A file of a newer format is left as it is, the store starts
  // empty, and nothing is saved over it.
  explicit PrefStore(std::filesystem::path folder, PrefStoreOptions options = {});
  // Saves pending changes.
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // $XDG_DATA_HOME/vexa, else $HOME/.local/share/vexa.
  static std::filesystem::path DefaultFolder();

  bool HasKey(const std::string& key) const;
  std::optional<PrefKind> Kind(const std::string& key) const;
  // Every key, in sorted order.
  std::vector<std::string> Keys() const;
  void SetInt(const std::string& key, std::int32_t value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, std::string value);
  // Missing key: the fallback. A key holding another kind reads as that kind's zero value.
  std::int32_t GetInt(const std::string& key, std::int32_t fallback = 0) const;
  float GetFloat(const std::string& key, float fallback = 0.f) const;
  std::string GetString(const std::string& key, std::string fallback = "") const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Writes pending changes now; false (and logged) when the write failed, in which case the
  // changes stay pending. Memory-only stores succeed.
  bool Save();
  bool dirty() const { return dirty_; }
  // Saves that failed since the last one that worked (the game tells the player when it grows).
  int failedSavesInARow() const { return failedInARow_; }
  // Whether any save of this store failed, even if a later one worked (tools exit non-zero).
  bool anySaveFailed() const { return anySaveFailed_; }
  // Saves what is pending and tells whether every save of this store, this one included, worked:
  // what a tool checks before it exits.
  bool SaveAndCheckAll() { return Save() && !anySaveFailed_; }

  // Saves when the app goes to the background or quits. Safe if the store dies before the scene.
  void Attach(Scene& scene);
  // Called once a frame with the real clock; saves once `debounceSeconds` passed since the last
  // change. After a failed save it waits longer before each retry.
  void Tick(double realNow);
  double debounceSeconds = 1.0;

  const std::optional<std::filesystem::path>& folder() const { return folder_; }
  std::filesystem::path filePath() const;
  // The file saves replace: filePath(), or where it links to when it is a symbolic link.
  std::filesystem::path targetPath() const { return target_.empty() ? filePath() : target_; }
  // Where a damaged file found at load time was moved to, if any.
  const std::optional<std::filesystem::path>& setAsidePath() const { return setAside_; }
  // Why the file found at load time could not be read; empty when it was fine or missing.
  const std::string& damagedReason() const { return damagedReason_; }
  // The format of a file written by a newer version, which this one neither reads nor overwrites.
  const std::optional<std::int64_t>& newerFormat() const { return newerFormat_; }
  // Whether Save can write at all (not read-only, no newer file in the way).
  bool writable() const { return folder_ && !readOnly_ && !newerFormat_; }

 private:
  // How a late copy of the last saves ended (file systems that save late, see PrefFileSystem).
  void LateSaveEnded(std::string_view error);
  struct Entry {
    PrefKind kind = PrefKind::Int;
    std::int32_t i = 0;
    float f = 0.f;
    std::string s;
    bool operator==(const Entry&) const = default;
  };
  void Put(const std::string& key, Entry e);
  void Touch();
  // Loading, step by step: the folder made ready, the file read, checked and parsed into
  // entries; a damaged one is set aside and the store starts empty, so nothing is lost.
  void Load();
  // The folder exists, a link is followed and a dead save's leftovers are gone before the read.
  void PrepareFolder();
  // Why the text is no profile this version reads, or empty with `out` filled. A newer format is
  // no damage: it is noted in newerFormat_ and `out` stays empty.
  std::string ParseProfile(const std::string& text, std::map<std::string, Entry>& out);
  // Why the document is not laid out as a profile of this format; a newer format is noted and
  // logged instead, since writing over it would lose it.
  std::string CheckLayout(const nlohmann::json& doc);
  // Why the item is no entry of a known kind with a value that fits it, or empty with `e` set.
  static std::string ParseEntry(const nlohmann::json& item, Entry& e);
  // The recovery: moves the damaged file aside under a dated name, or leaves it untouched.
  bool SetAsideDamaged(const std::string& reason);
  bool WriteFile(const std::string& text);
  void ClearStaleTemps();

  std::optional<std::filesystem::path> folder_;
  std::shared_ptr<PrefFileSystem> fs_;
  std::shared_ptr<Clock> clock_;
  std::map<std::string, Entry> entries_;
  std::optional<std::filesystem::path> setAside_;
  bool dirty_ = false;
  bool readOnly_ = false;
  bool savesLate_ = false;  // the file system reports each save's outcome later
  std::optional<std::int64_t> newerFormat_;
  // The damaged file could not be moved away; it must not be overwritten until it is.
  bool damagedInPlace_ = false;
  std::string damagedReason_;
  bool changedSinceTick_ = false;
  double lastChange_ = 0.0;
  double retryDelay_ = 0.0;  // extra wait after failed saves
  int failedInARow_ = 0;
  bool anySaveFailed_ = false;
  std::filesystem::path target_;  // empty: filePath()
  // Lets lifecycle listeners outlive the store.
  std::shared_ptr<PrefStore*> self_;
};

}  // namespace vx
