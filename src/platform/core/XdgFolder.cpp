#include "platform/core/XdgFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace vx {

namespace fs = std::filesystem;

namespace {

// The variable's folder when it is set to an absolute path: relative values are ignored, as the
// XDG rules ask.
std::optional<fs::path> AbsoluteFrom(const char* var) {
  if (const char* x = std::getenv(var); x && *x && fs::path(x).is_absolute()) return fs::path(x);
  return std::nullopt;
}

fs::path Home() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) home = pw->pw_dir;
  }
  return fs::path(home && *home ? home : ".");
}

}  // namespace

fs::path XdgFolder(XdgKind kind, std::string_view app) {
  if (auto x = AbsoluteFrom(kind == XdgKind::Data ? "XDG_DATA_HOME" : "XDG_STATE_HOME")) return *x / app;
  return Home() / ".local" / (kind == XdgKind::Data ? "share" : "state") / app;
}

fs::path DownloadFolder() { return AbsoluteFrom("XDG_DOWNLOAD_DIR").value_or(Home() / "Downloads"); }

}  // namespace vx
