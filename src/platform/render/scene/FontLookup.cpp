// Finds faces through fontconfig, so the game follows wherever the system keeps its fonts.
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

// The best scalable match for `pattern` in a format stb_truetype reads (TrueType or CFF outlines).
// With `sameFamily`, only a face of the pattern's own family counts: a fallback for a script is
// no use when fontconfig offers some other face in its place.
std::optional<FontFace> Match(const std::string& patternText, bool trueTypeOnly, bool sameFamily) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return {};
  std::optional<FontFace> found;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(patternText.c_str()));
  FcChar8* wantedFamily = nullptr;
  const std::string family = FcPatternGetString(pattern, FC_FAMILY, 0, &wantedFamily) == FcResultMatch
                                 ? reinterpret_cast<const char*>(wantedFamily)
                                 : "";
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcFontSet* set = FcFontSort(config, pattern, FcFalse, nullptr, &result)) {
    for (int i = 0; i < set->nfont && !found; ++i) {
      FcChar8* file = nullptr;
      FcChar8* format = nullptr;
      FcChar8* faceFamily = nullptr;
      FcBool scalable = FcFalse;
      int index = 0;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      if (FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch) continue;
      FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable);
      FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
      const std::string kind = reinterpret_cast<const char*>(format);
      if (!scalable || (kind != "TrueType" && (trueTypeOnly || kind != "CFF"))) continue;
      if (sameFamily) {
        bool same = false;
        for (int k = 0; !same && FcPatternGetString(set->fonts[i], FC_FAMILY, k, &faceFamily) == FcResultMatch; ++k)
          same = FcStrCmpIgnoreCase(faceFamily, reinterpret_cast<const FcChar8*>(family.c_str())) == 0;
        if (!same) continue;
      }
      found = FontFace{reinterpret_cast<const char*>(file), index, {}};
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
  // The face itself when installed, else the closest bold sans the system has.
  const std::optional<FontFace> face = Match(kPreferredFace, true, false);
  return face ? face->path : "";
#else
  // Builds without fontconfig (the browser) ship their face at a fixed place.
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
#endif
}

std::optional<FontFace> FindFontFace(const std::string& pattern) {
#ifdef VX_HAVE_FONTCONFIG
  return Match(pattern, false, true);
#else
  (void)pattern;
  return std::nullopt;
#endif
}

}  // namespace vx
