#pragma once
// The player's profile in the browser: a folder of the in-memory file system mirrored into
// IndexedDB. Loading is asynchronous, and nothing reaches IndexedDB until it is synced, so the
// file system below syncs after every save.
#include <memory>

#include "platform/storage/PrefFileSystem.h"

namespace vx {

// Mounts IndexedDB at `folder` and copies what it holds into memory; `done(ok)` runs when that
// has finished (ok false: no IndexedDB, e.g. a private window; the folder then lives in memory).
void MountWebProfile(const char* folder, void (*done)(bool ok));

// Copies the mounted folders' changes to IndexedDB, one sync at a time.
void SyncWebProfile();

// The real file system calls, plus an IndexedDB sync after each save's last step.
std::shared_ptr<PrefFileSystem> WebPrefFileSystem();

}  // namespace vx
