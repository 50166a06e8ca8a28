#include "platform/backends/web/WebStorage.h"

#include <emscripten.h>

#include <string_view>

#include "platform/core/Log.h"

// WebStorage.js: the folder's copy in IndexedDB.
extern "C" void vx_web_storage_mount(const char* folder);
extern "C" void vx_web_storage_sync();

namespace vx {

namespace {

void (*mounted)(bool) = nullptr;
// Told how each copy into IndexedDB ended: the profile's store.
PrefFileSystem::LateOutcome watcher;

// The in-memory file system, plus a copy into IndexedDB after each save's last step.
class SyncingFileSystem : public ForwardingFileSystem {
 public:
  // Every save and every damaged file set aside ends here.
  std::error_code SyncFolder(const std::filesystem::path& folder) override {
    const std::error_code ec = ForwardingFileSystem::SyncFolder(folder);
    SyncWebProfile();
    return ec;
  }
  bool SavesLate() const override { return true; }
  void WatchLateSaves(LateOutcome w) override { watcher = std::move(w); }
};

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void vx_web_mounted(int ok) {
  if (!ok) LogWarning("storage: IndexedDB is not available; the profile lasts until the page closes");
  if (auto done = mounted) {
    // Cleared before the call, so the callback fires once and may itself start another mount.
    mounted = nullptr;
    done(ok != 0);
  }
}

// How one copy into IndexedDB ended: empty when it was kept, else why not.
extern "C" EMSCRIPTEN_KEEPALIVE void vx_web_synced(const char* error) {
  if (watcher) watcher(error ? std::string_view(error) : std::string_view());
}

void MountWebProfile(const char* folder, void (*done)(bool)) {
  mounted = done;
  vx_web_storage_mount(folder);
}

void SyncWebProfile() { vx_web_storage_sync(); }

std::shared_ptr<PrefFileSystem> WebPrefFileSystem() { return std::make_shared<SyncingFileSystem>(); }

}  // namespace vx
