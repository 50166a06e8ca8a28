#pragma once
// Where the settings screen finds the last attempt's replay and saves it for the player. The game
// that records its attempts provides one (the page offers a download, the desktop game writes to
// the download folder); without one there is never an attempt to save.
#include <optional>
#include <string>

namespace vexa {

class ReplayShelf {
 public:
  virtual ~ReplayShelf() = default;
  // An attempt ended since the game started.
  virtual bool HasLast() const = 0;
  // Saves the last attempt's replay: where it went, for the player to find, or nullopt when it
  // could not be saved.
  virtual std::optional<std::string> SaveLast() = 0;
};

}  // namespace vexa
