#pragma once
// The game's words in the player's language: labels set from the string table by id, and the
// switch to another language, kept in the profile under "Language".
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/Localization.h"

namespace vx {
class Label;
}

namespace vexa {

// The profile's entry for the player's choice of language: a shipped language's code.
inline constexpr const char* kLanguageKey = "Language";

// The live game's texts; without a game, a table-less one whose texts are their ids.
const vx::Localization& Texts();

// A label showing a table entry, filled in with the arguments; written again when the language
// changes.
void ShowText(vx::Label* label, std::string_view id, std::vector<vx::TextArg> args = {});

// Switches the live game to a shipped language: every entry on the screens is written again and
// the screens refresh their filled-in texts. `keep` stores it as the player's choice.
bool UseLanguage(std::string_view language, bool keep);

}  // namespace vexa
