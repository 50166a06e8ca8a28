#pragma once
// The languages the game ships, their tables (data/strings, embedded at build time) and the
// choice of one at start.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/Localization.h"

namespace vexa::assets {

// Every language the game is translated into, in the order the settings offer them; English,
// the source, first.
const std::vector<std::string>& ShippedLanguages();

struct StringFile {
  std::string_view language;
  std::string_view json;
};
// The embedded files of data/strings, one per language.
const std::vector<StringFile>& StringFiles();

// The embedded tables, for the glyphs' character sets (text/Glyphs.h).
std::optional<std::string_view> StringFileOf(std::string_view language);

// Registers the table of every shipped language that has a file, English first.
void InstallLanguages(vx::Localization& texts);

// The language to start in: `forced` (a command line's or the page address's), else the one the
// profile keeps, else the device's nearest, else English. Codes the game has no table for are
// passed over (a profile may hold anything).
std::string ChooseLanguage(const vx::Localization& texts, const std::optional<std::string>& forced,
                           const std::string& stored, const std::vector<std::string>& device);

}  // namespace vexa::assets
