// vexa-site-facts: what the web site is built from, taken from the game's own tables so that it
// cannot drift: the shipped tuning (tuning.json) and the characters the UI font must hold. Run
// under node at build time.
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/render/scene/Font.h"
#include "progression/ShippedTuning.h"

namespace {

constexpr const char* kUsage =
    "usage: vexa-site-facts tuning|glyphs [FILE]\n"
    "  tuning  the built-in tuning as a remote configuration (JSON: remote key -> text)\n"
    "  glyphs  every character the game can draw, one U+XXXX a line (a font subsetter's list)\n"
    "  written to FILE when given, else to standard output\n";

}  // namespace

int main(int argc, char** argv) {
  const char* what = argc == 2 || argc == 3 ? argv[1] : "";
  if (std::strcmp(what, "--help") == 0 || std::strcmp(what, "-h") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 3 && std::freopen(argv[2], "w", stdout) == nullptr) {
    std::fprintf(stderr, "vexa-site-facts: cannot write %s\n", argv[2]);
    return 1;
  }
  if (std::strcmp(what, "tuning") == 0) {
    std::printf("%s\n", nlohmann::json(vexa::ShippedTuning()).dump(2).c_str());
    return 0;
  }
  if (std::strcmp(what, "glyphs") == 0) {
    for (const uint32_t cp : vx::Font::Codepoints()) std::printf("U+%04X\n", static_cast<unsigned>(cp));
    return 0;
  }
  std::fputs(kUsage, stderr);
  return 2;
}
