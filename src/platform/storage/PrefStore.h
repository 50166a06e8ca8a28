#pragma once
// Persistent key-value preferences: typed int, float and text entries, kept in memory and in one
// JSON file in the player's data folder.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace vx {

class Scene;

enum class PrefKind { Int, Float, String };

class PrefStore {
 public:
  // Memory only: nothing is read or written (tests, scratch profiles).
  PrefStore();
  // Loads prefs.json from the folder (created if missing). A damaged file is set aside, logged,
  // and the store starts empty.
  explicit PrefStore(std::filesystem::path folder);
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // $XDG_DATA_HOME/vexa, else $HOME/.local/share/vexa.
  static std::filesystem::path DefaultFolder();

  bool HasKey(const std::string& key) const;
  std::optional<PrefKind> Kind(const std::string& key) const;
  void SetInt(const std::string& key, std::int32_t value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, std::string value);
  // Missing key: the fallback. A key holding another kind reads as that kind's zero value.
  std::int32_t GetInt(const std::string& key, std::int32_t fallback = 0) const;
  float GetFloat(const std::string& key, float fallback = 0.f) const;
  std::string GetString(const std::string& key, std::string fallback = "") const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Writes pending changes now; false (and logged) when the write failed. Memory-only stores succeed.
  bool Save();
  bool dirty() const { return dirty_; }

  // Saves when the app goes to the background or quits, and shortly after the last change.
  void Attach(Scene& scene);
  // Called once a frame with the real clock; saves once `debounceSeconds` passed since the last change.
  void Tick(double realNow);
  double debounceSeconds = 1.0;

  const std::optional<std::filesystem::path>& folder() const { return folder_; }
  std::filesystem::path filePath() const;

 private:
  struct Entry {
    PrefKind kind;
    std::int32_t i = 0;
    float f = 0.f;
    std::string s;
  };
  void Touch();
  void Load();

  std::optional<std::filesystem::path> folder_;
  std::map<std::string, Entry> entries_;
  bool dirty_ = false;
  double lastChange_ = 0.0;
  double now_ = 0.0;
};

}  // namespace vx
