// vexa-site-facts: what the web site is built from, taken from the game's own tables so that it
// cannot drift: the shipped tuning (tuning.json) and the characters each script's face must hold.
// Run under node at build time.
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "assets/text/Glyphs.h"
#include "progression/ShippedTuning.h"

namespace {

// Checks the arguments first, then points stdout at FILE if one is given, and prints the tuning or
// the code points there. Exit code 2 means wrong arguments, 1 an output file that cannot be opened
// or a character list that could not be made.
constexpr const char* kUsage =
    "usage: vexa-site-facts tuning [FILE]\n"
    "       vexa-site-facts glyphs SCRIPT STRINGS_DIR [FILE]\n"
    "  tuning  the built-in tuning as a remote configuration (JSON: remote key -> text)\n"
    "  glyphs  every character the face of SCRIPT (latin, ja, ko, zh-Hans) must hold for the\n"
    "          string tables in STRINGS_DIR, one U+XXXX a line (a font subsetter's list)\n"
    "  written to FILE when given, else to standard output\n";

}  // namespace

int main(int argc, char** argv) {
  // A missing word becomes an empty string, so strcmp gets a valid pointer and the run ends with
  // the usage text and code 2.
  const char* what = argc >= 2 ? argv[1] : "";
  if (std::strcmp(what, "--help") == 0 || std::strcmp(what, "-h") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // argc counts the program name too: "glyphs ja DIR" makes 4, and 5 with FILE.
  const bool glyphs = std::strcmp(what, "glyphs") == 0 && (argc == 4 || argc == 5);
  const bool tuning = std::strcmp(what, "tuning") == 0 && (argc == 2 || argc == 3);
  if (!glyphs && !tuning) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const vexa::assets::GlyphScript* script = nullptr;
  if (glyphs) {
    // script points into what GlyphScripts returns, which must therefore outlive this loop.
    for (const auto& s : vexa::assets::GlyphScripts())
      if (s.name == argv[2]) script = &s;
    if (script == nullptr) {
      std::fprintf(stderr, "vexa-site-facts: no script %s (latin, ja, ko, zh-Hans)\n", argv[2]);
      return 2;
    }
  }
  // Index of the optional FILE: argv[4] after glyphs SCRIPT STRINGS_DIR, argv[2] after tuning.
  const int out = glyphs ? 4 : 2;
  if (argc > out && std::freopen(argv[out], "w", stdout) == nullptr) {
    std::fprintf(stderr, "vexa-site-facts: cannot write %s\n", argv[out]);
    return 1;
  }
  if (tuning) {
    std::printf("%s\n", nlohmann::json(vexa::ShippedTuning()).dump(2).c_str());
    return 0;
  }
  std::string error;
  const auto chars = vexa::assets::ScriptCodepoints(*script, vexa::assets::TablesIn(argv[3]), &error);
  if (!chars) {
    std::fprintf(stderr, "vexa-site-facts: %s\n", error.c_str());
    return 1;
  }
  // Pads to at least four hex digits: 0x41 prints as U+0041, 0x1F600 as U+1F600.
  for (const uint32_t cp : *chars) std::printf("U+%04X\n", static_cast<unsigned>(cp));
  return 0;
}
