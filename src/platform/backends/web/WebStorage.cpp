/*
 * Keeps the profile folder in Emscripten's in-memory file system and mirrors it to IndexedDB.
 * MountWebProfile loads the stored files and reports through its callback; reads made before that
 * may miss them. Afterwards each SyncFolder on the file system from WebPrefFileSystem starts a
 * copy back in the background.
 */
#include "platform/backends/web/WebStorage.h"

#include <emscripten.h>

#include "platform/core/Log.h"

// EM_ASM blocks name their arguments $0, $1...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

namespace vx {

namespace {

void (*mounted)(bool) = nullptr;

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
    // ec covers the in-memory files only; the copy to IndexedDB ends later, and its failure shows
    // up just as a console warning.
    const std::error_code ec = posix_->SyncFolder(folder);
    SyncWebProfile();
    return ec;
  }
  std::error_code Remove(const std::filesystem::path& f) override { return posix_->Remove(f); }

 private:
  std::shared_ptr<PrefFileSystem> posix_;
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

void MountWebProfile(const char* folder, void (*done)(bool)) {
  // Stored first because a failed mount calls vx_web_mounted before EM_ASM returns.
  mounted = done;
  EM_ASM(
      {
        var folder = UTF8ToString($0);
        try {
          FS.mkdir(folder);
          FS.mount(IDBFS, {}, folder);
        } catch (e) {
          Module['_vx_web_mounted'](0);
          return;
        }
        FS.syncfs(true, function(err) { Module['_vx_web_mounted'](err ? 0 : 1); });
      },
      folder);
}

// One copy runs at a time. Requests made during it only set again, so three saves in that time
// lead to a single further run, which picks up all of them.
void SyncWebProfile() {
  EM_ASM({
    var s = Module['vexaSync'] || (Module['vexaSync'] = {busy: false, again: false, done: 0});
    if (s.busy) {
      s.again = true;
      return;
    }
    var run = function() {
      s.busy = true;
      // Cleared before the copy starts, so a request arriving during it is not lost.
      s.again = false;
      FS.syncfs(false, function(err) {
        if (err) console.warn('vexa: saving the profile to IndexedDB failed', err);
        else s.done++;
        if (s.again) run();
        else s.busy = false;
      });
    };
    run();
  });
}

std::shared_ptr<PrefFileSystem> WebPrefFileSystem() { return std::make_shared<SyncingFileSystem>(); }

}  // namespace vx
