#pragma once
// The XDG base folders of an application: data (what the player owns, e.g. the profile) and
// state (what only matters to this machine, e.g. event logs).
#include <filesystem>
#include <string_view>

namespace vx {

enum class XdgKind { Data, State };

// $XDG_DATA_HOME/<app> or $XDG_STATE_HOME/<app> when set to an absolute path, else
// ~/.local/share/<app> or ~/.local/state/<app>.
std::filesystem::path XdgFolder(XdgKind kind, std::string_view app);

// Where the player finds what an application saved for them: $XDG_DOWNLOAD_DIR when set to an
// absolute path, else ~/Downloads.
std::filesystem::path DownloadFolder();

}  // namespace vx
