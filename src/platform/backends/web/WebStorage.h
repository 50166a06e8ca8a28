#pragma once
// The player's profile in the browser: a folder of the in-memory file system mirrored into
// IndexedDB (WebStorage.js). Loading is asynchronous, and nothing reaches IndexedDB until it is
// copied, so the file system below copies after every save and tells the profile's store how each
// copy ended: a refused copy is a failed save.
#include <memory>

#include "platform/storage/PrefFileSystem.h"

namespace vx {

// Copies what IndexedDB holds for `folder` into memory; `done(ok)` runs when that has finished (ok
// false: no IndexedDB, e.g. a private window; the folder then lives in memory and saves fail).
// Entries that cannot be files of the folder are skipped and left as they are; a database of a
// newer version is read and never written.
void MountWebProfile(const char* folder, void (*done)(bool ok));

// Copies the folder's changes to IndexedDB, one copy at a time; one asked for meanwhile follows.
void SyncWebProfile();

// The real file system calls, plus an IndexedDB sync after each save's last step.
std::shared_ptr<PrefFileSystem> WebPrefFileSystem();

}  // namespace vx
