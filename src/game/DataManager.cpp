/*
 * Wraps the preference store with typed getters and setters that tolerate a missing store.
 * Booleans and dates pass through SetString on the way in and are parsed on the way out, so text
 * that does not parse gives the caller's default, just as a missing key does. A setter changes the
 * store and calls Save only when asked to save instantly.
 */
#include "game/DataManager.h"

#include <cctype>

#include "platform/storage/PrefStore.h"

namespace vexa {

bool DataManager::HasKey(const std::string& key) const { return !key.empty() && store && store->HasKey(key); }

void DataManager::DeleteKey(const std::string& key) {
  if (store) store->DeleteKey(key);
}

void DataManager::DeleteAll() {
  if (store) store->DeleteAll();
}

void DataManager::Save() {
  if (store) store->Save();
}

void DataManager::SetInt(const std::string& key, int value, bool instantly) {
  if (key.empty() || !store) return;
  store->SetInt(key, value);
  if (instantly) Save();
}

void DataManager::SetFloat(const std::string& key, float value, bool instantly) {
  if (key.empty() || !store) return;
  store->SetFloat(key, value);
  if (instantly) Save();
}

void DataManager::SetString(const std::string& key, const std::string& value, bool instantly) {
  if (key.empty() || !store) return;
  store->SetString(key, value);
  if (instantly) Save();
}

void DataManager::SetBool(const std::string& key, bool value, bool instantly) {
  // SetString does the checks for an empty key and a missing store.
  SetString(key, value ? "True" : "False", instantly);
}

void DataManager::SetDate(const std::string& key, vx::DateTime value, bool instantly) {
  SetString(key, vx::FormatDateTime(value), instantly);
}

int DataManager::GetInt(const std::string& key, int defaultValue) const {
  if (key.empty() || !store || !store->HasKey(key)) return defaultValue;
  return store->GetInt(key);
}

float DataManager::GetFloat(const std::string& key, float defaultValue) const {
  if (key.empty() || !store || !store->HasKey(key)) return defaultValue;
  return store->GetFloat(key);
}

std::string DataManager::GetString(const std::string& key, const std::string& defaultValue) const {
  if (key.empty() || !store || !store->HasKey(key)) return defaultValue;
  return store->GetString(key);
}

// Trims both ends, then compares whole words: " TRUE " gives true, while "1" and an empty text
// give nullopt. The casts to unsigned char are needed because the C character functions are
// undefined for negative values other than EOF.
std::optional<bool> DataManager::ParseBool(std::string_view t) {
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
  // The word must be passed in lower case, since only the stored text is folded. The length check
  // comes first and keeps the loop inside both strings.
  auto equalsIgnoreCase = [&](std::string_view word) {
    if (t.size() != word.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(t[i])) != word[i]) return false;
    return true;
  };
  if (equalsIgnoreCase("true")) return true;
  if (equalsIgnoreCase("false")) return false;
  return std::nullopt;
}

bool DataManager::GetBool(const std::string& key, bool defaultValue) const {
  if (!HasKey(key)) return defaultValue;
  // HasKey has already ruled out a null store, so it can be used directly here.
  return ParseBool(store->GetString(key)).value_or(defaultValue);
}

vx::DateTime DataManager::GetDate(const std::string& key, vx::DateTime defaultValue) const {
  if (!HasKey(key)) return defaultValue;
  return vx::ParseDateTime(store->GetString(key)).value_or(defaultValue);
}

}  // namespace vexa
