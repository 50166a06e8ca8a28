#pragma once
// Which face draws which of the game's languages, and the characters each face must hold: every
// string of its languages' tables plus what the screens draw outside them (digits, signs). One
// face draws the Latin, Greek and Cyrillic tables and is always baked; each CJK language has a
// face of its own (its region's forms of the shared characters), baked, and in the browser
// fetched, only while that language is in use.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/render/scene/Font.h"

namespace vexa::assets {

struct GlyphScript {
  std::string_view name;     // "latin", "ja", "ko", "zh-Hans"; the site's face for it is glyphs-<name>.otf
  std::string_view pattern;  // the system's face, as fontconfig names it; empty: the UI's main face
  int collectionIndex;       // that face's number in Debian's font collection file
  std::span<const std::string_view> languages;
};

// The Latin script first.
std::span<const GlyphScript> GlyphScripts();
// The script `language` is written in; the Latin one for a code the game does not know.
const GlyphScript& ScriptOfLanguage(std::string_view language);
inline bool HasOwnFace(const GlyphScript& script) { return !script.pattern.empty(); }

// Every character of the table's strings, at any depth, sorted, once each.
std::vector<uint32_t> TableCodepoints(const nlohmann::json& table);

// A language's string table, or nothing when there is none; `error` set when one is there but
// cannot be read.
using TableSource = std::function<std::optional<nlohmann::json>(std::string_view language, std::string* error)>;
// The tables <language>.json in a folder (the build's and the tests' view of them).
TableSource TablesIn(std::filesystem::path dir);
// The tables the game carries (strings/Languages.h): what a running game draws.
TableSource EmbeddedTables();

// The characters `script`'s face must hold: its languages' tables' (a language with no table
// adds nothing) and, for the main face, what the screens draw outside them (printable ASCII, the
// division sign, the bullet and the cross). Nothing, with
// `error` set, when a table cannot be read.
std::optional<std::vector<uint32_t>> ScriptCodepoints(const GlyphScript& script, const TableSource& tables,
                                                      std::string* error = nullptr);

// Where a script's face file is: the system's (fontconfig) on the desktop, the fetched file in
// the browser; for the Latin script an empty path means the UI's default face. Nothing when it is
// not there (its text is then drawn with '?' and a warning).
using FaceLocator = std::function<std::optional<vx::FontFace>(const GlyphScript&)>;
std::optional<vx::FontFace> SystemFace(const GlyphScript& script);

// The faces `language` is drawn with, after the main one: none for a Latin-script language, else
// its script's face with that script's characters.
std::vector<vx::FontFace> FallbackFaces(std::string_view language, const TableSource& tables,
                                        const FaceLocator& locate = SystemFace);
// The whole stack: the main face with the Latin tables' characters, then FallbackFaces.
std::vector<vx::FontFace> FontStack(std::string_view language, const TableSource& tables,
                                    const FaceLocator& locate = SystemFace);

}  // namespace vexa::assets
