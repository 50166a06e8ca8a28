#pragma once
// Typed access to the preference store: empty keys are never read or written, missing keys give
// the caller's default, and booleans and date-times are kept as text.
#include <cstdint>
#include <set>
#include <string>

#include "platform/core/Clock.h"
#include "platform/core/Scene.h"

namespace vx {
class PrefStore;
}

namespace vexa {

class DataManager : public vx::Behaviour {
 public:
  // The platform store; set when the scene is wired.
  vx::PrefStore* store = nullptr;

  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  void Save();

  void SetInt(const std::string& key, int value, bool instantly = false);
  void SetFloat(const std::string& key, float value, bool instantly = false);
  void SetString(const std::string& key, const std::string& value, bool instantly = false);
  void SetBool(const std::string& key, bool value, bool instantly = false);
  void SetDate(const std::string& key, vx::DateTime value, bool instantly = false);

  int GetInt(const std::string& key, int defaultValue = -1) const;
  float GetFloat(const std::string& key, float defaultValue = -1.f) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  bool GetBool(const std::string& key, bool defaultValue = false) const;
  vx::DateTime GetDate(const std::string& key, vx::DateTime defaultValue) const;

  // "True"/"False" in any letter case, surrounding white space ignored; anything else is nullopt.
  static std::optional<bool> ParseBool(std::string_view text);

  // True the first time it is asked for a key: a bad stored value is logged once, not at every read.
  bool FirstWarning(const std::string& key) const { return warned_.insert(key).second; }

 private:
  mutable std::set<std::string> warned_;
};

}  // namespace vexa
