/*
 * Composes an application's folder path from the environment, then the home folder, then the
 * current directory; it creates nothing on disk.
 */
#include "platform/core/XdgFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace vx {

std::filesystem::path XdgFolder(XdgKind kind, std::string_view app) {
  namespace fs = std::filesystem;
  const char* var = kind == XdgKind::Data ? "XDG_DATA_HOME" : "XDG_STATE_HOME";
  // Relative values are ignored, as the XDG rules ask.
  if (const char* x = std::getenv(var); x && *x && fs::path(x).is_absolute()) return fs::path(x) / app;
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    // An unset or empty HOME falls back to the user's password entry, whose string belongs to the
    // C library and is copied into the path below.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) home = pw->pw_dir;
  }
  return fs::path(home && *home ? home : ".") / ".local" / (kind == XdgKind::Data ? "share" : "state") / app;
}

}  // namespace vx
