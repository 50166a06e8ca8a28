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

class SyncingFileSystem : public PrefFileSystem {
 public:
  SyncingFileSystem() : posix_(PrefFileSystem::Posix()) {}
  std::error_code Read(const std::filesystem::path& f, std::string& out) override { return posix_->Read(f, out); }
  bool Exists(const std::filesystem::path& p) override { return posix_->Exists(p); }
  std::error_code CreateFolders(const std::filesystem::path& f) override { return posix_->CreateFolders(f); }
  std::error_code Create(const std::filesystem::path& f, Handle& out) override { return posix_->Create(f, out); }
  std::error_code Write(Handle h, std::string_view d) override { return posix_->Write(h, d); }
  std::error_code Sync(Handle h) override { return posix_->Sync(h); }
  std::error_code Close(Handle h) override { return posix_->Close(h); }
  std::error_code Rename(const std::filesystem::path& a, const std::filesystem::path& b) override {
    return posix_->Rename(a, b);
  }
  // Every save and every damaged file set aside ends here.
  std::error_code SyncFolder(const std::filesystem::path& folder) override {
    const std::error_code ec = posix_->SyncFolder(folder);
    SyncWebProfile();
    return ec;
  }
  std::error_code Remove(const std::filesystem::path& f) override { return posix_->Remove(f); }
  bool SavesLate() const override { return true; }
  void WatchLateSaves(LateOutcome w) override { watcher = std::move(w); }

 private:
  std::shared_ptr<PrefFileSystem> posix_;
};

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void vx_web_mounted(int ok) {
  if (!ok) LogWarning("storage: IndexedDB is not available; the profile lasts until the page closes");
  if (auto done = mounted) {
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
