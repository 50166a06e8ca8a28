// Finds the UI face through fontconfig, so the game follows wherever the system keeps its fonts.
#include <cstdlib>
#include <filesystem>

#include "platform/render/scene/Font.h"

#ifdef VX_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace vx {

namespace {
#ifdef VX_HAVE_FONTCONFIG
constexpr const char* kPreferredFace = "DejaVu Sans:bold";

// The best TrueType match for the preferred face: the face itself when installed, else the
// closest bold sans the system has. stb_truetype reads TrueType outlines only.
std::string MatchTrueType() {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return {};
  std::string found;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kPreferredFace));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcFontSet* set = FcFontSort(config, pattern, FcFalse, nullptr, &result)) {
    for (int i = 0; i < set->nfont && found.empty(); ++i) {
      FcChar8* file = nullptr;
      FcChar8* format = nullptr;
      FcBool scalable = FcFalse;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      if (FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch) continue;
      FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable);
      if (scalable && std::string(reinterpret_cast<const char*>(format)) == "TrueType")
        found = reinterpret_cast<const char*>(file);
    }
    FcFontSetDestroy(set);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return found;
}
#endif
}  // namespace

std::string DefaultFontPath() {
  if (const char* env = std::getenv("VEXA_FONT"); env != nullptr && *env != '\0') return env;
#ifdef VX_HAVE_FONTCONFIG
  return MatchTrueType();
#else
  // Builds without fontconfig (the browser) ship their face at a fixed place.
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
#endif
}

}  // namespace vx
