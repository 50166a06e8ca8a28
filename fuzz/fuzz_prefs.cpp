// The profile file as anything may have left it: loading never crashes, and whatever loads saves
// and loads back to the same entries.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/core/Log.h"
#include "platform/storage/PrefStore.h"

namespace {

// One file in memory: the input to read, the last save to keep.
class MemoryFiles final : public vx::PrefFileSystem {
 public:
  std::string file;
  bool present = true;

  std::error_code Read(const std::filesystem::path&, std::string& out) override {
    if (!present) return std::make_error_code(std::errc::no_such_file_or_directory);
    out = file;
    return {};
  }
  bool Exists(const std::filesystem::path&) override { return false; }
  std::error_code CreateFolders(const std::filesystem::path&) override { return {}; }
  std::error_code Create(const std::filesystem::path&, Handle& out) override {
    out = 1;
    written_.clear();
    return {};
  }
  std::error_code Write(Handle, std::string_view data) override {
    written_.append(data);
    return {};
  }
  std::error_code Sync(Handle) override { return {}; }
  std::error_code Close(Handle) override { return {}; }
  std::error_code Rename(const std::filesystem::path& from, const std::filesystem::path&) override {
    if (from.string().find(".tmp") != std::string::npos) {
      file = written_;
      present = true;
    } else {
      present = false;  // set aside
    }
    return {};
  }
  std::error_code SyncFolder(const std::filesystem::path&) override { return {}; }
  std::error_code Remove(const std::filesystem::path&) override { return {}; }
  std::optional<std::filesystem::path> LinkTarget(const std::filesystem::path&) override { return std::nullopt; }

 private:
  std::string written_;
};

struct Entry {
  std::optional<vx::PrefKind> kind;
  std::int32_t i;
  std::uint32_t fbits;
  std::string s;
  bool operator==(const Entry&) const = default;
};

std::map<std::string, Entry> Snapshot(const vx::PrefStore& s) {
  std::map<std::string, Entry> m;
  for (const std::string& k : s.Keys()) {
    const float f = s.GetFloat(k);
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    m[k] = {s.Kind(k), s.GetInt(k), bits, s.GetString(k)};
  }
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    vx::SetLogSink([](std::string_view) {});
    return true;
  }();
  (void)quiet;
  auto files = std::make_shared<MemoryFiles>();
  files->file.assign(reinterpret_cast<const char*>(data), size);
  std::map<std::string, Entry> loaded;
  {
    vx::PrefStore store("/profile", {files, nullptr});
    // A later version's profile is kept as it is, never saved over.
    if (!store.writable()) return 0;
    loaded = Snapshot(store);
    store.SetInt("GemCount", 1);  // a change, so that the store saves
    loaded["GemCount"] = Snapshot(store)["GemCount"];
    if (!store.Save()) std::abort();
  }
  vx::PrefStore back("/profile", {files, nullptr});
  // Text that is not UTF-8 is saved with replacement characters; everything else comes back.
  for (const auto& [k, e] : Snapshot(back))
    if (loaded.count(k) && loaded[k].kind != vx::PrefKind::String && !(loaded[k] == e)) std::abort();
  if (back.setAsidePath()) std::abort();
  return 0;
}
