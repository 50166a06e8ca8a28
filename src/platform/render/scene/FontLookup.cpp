// Finds faces through fontconfig, so the game follows wherever the system keeps its fonts.
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/core/SharedLibrary.h"
#include "platform/render/scene/Font.h"

#ifdef VX_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace vx {

namespace {
#ifdef VX_HAVE_FONTCONFIG
constexpr const char* kPreferredFace = "DejaVu Sans:bold";

// The fontconfig calls made here, from the library opened at the first look-up: most runs of
// the tools never look a face up, and linking it would load it (and five more) at every start.
#define VX_FC_CALLS(X)                                                                               \
  X(FcConfigDestroy) X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFontSetDestroy) X(FcFontSort) \
  X(FcInitLoadConfigAndFonts) X(FcNameParse) X(FcPatternDestroy) X(FcPatternGetBool)               \
  X(FcPatternGetInteger) X(FcPatternGetString) X(FcStrCmpIgnoreCase)

struct FcCalls {
#define VX_FC_POINTER(name) decltype(&::name) name = nullptr;
  VX_FC_CALLS(VX_FC_POINTER)
#undef VX_FC_POINTER
};

// Opened once; null when the library or one of its calls is missing, and then no face is found.
const FcCalls* LoadFc() {
  static const std::optional<FcCalls> calls = []() -> std::optional<FcCalls> {
    void* library = OpenSharedLibrary("libfontconfig.so.1");
    if (!library) return std::nullopt;
    FcCalls loaded;
#define VX_FC_BIND(name)                                               \
  loaded.name = SharedFunction<decltype(loaded.name)>(library, #name); \
  if (!loaded.name) return std::nullopt;
    VX_FC_CALLS(VX_FC_BIND)
#undef VX_FC_BIND
    return loaded;
  }();
  return calls ? &*calls : nullptr;
}

// The best scalable match for `pattern` in a format stb_truetype reads (TrueType or CFF outlines).
// With `sameFamily`, only a face of the pattern's own family counts: a fallback for a script is
// no use when fontconfig offers some other face in its place.
std::optional<FontFace> Match(const std::string& patternText, bool trueTypeOnly, bool sameFamily) {
  const FcCalls* library = LoadFc();
  if (!library) return {};
  const FcCalls& fc = *library;
  FcConfig* config = fc.FcInitLoadConfigAndFonts();
  if (!config) return {};
  std::optional<FontFace> found;
  FcPattern* pattern = fc.FcNameParse(reinterpret_cast<const FcChar8*>(patternText.c_str()));
  FcChar8* wantedFamily = nullptr;
  const std::string family = fc.FcPatternGetString(pattern, FC_FAMILY, 0, &wantedFamily) == FcResultMatch
                                 ? reinterpret_cast<const char*>(wantedFamily)
                                 : "";
  fc.FcConfigSubstitute(config, pattern, FcMatchPattern);
  fc.FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcFontSet* set = fc.FcFontSort(config, pattern, FcFalse, nullptr, &result)) {
    for (int i = 0; i < set->nfont && !found; ++i) {
      FcChar8* file = nullptr;
      FcChar8* format = nullptr;
      FcChar8* faceFamily = nullptr;
      FcBool scalable = FcFalse;
      int index = 0;
      if (fc.FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      if (fc.FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch) continue;
      fc.FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable);
      fc.FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
      const std::string kind = reinterpret_cast<const char*>(format);
      if (!scalable || (kind != "TrueType" && (trueTypeOnly || kind != "CFF"))) continue;
      if (sameFamily) {
        bool same = false;
        for (int k = 0; !same && fc.FcPatternGetString(set->fonts[i], FC_FAMILY, k, &faceFamily) == FcResultMatch; ++k)
          same = fc.FcStrCmpIgnoreCase(faceFamily, reinterpret_cast<const FcChar8*>(family.c_str())) == 0;
        if (!same) continue;
      }
      found = FontFace{reinterpret_cast<const char*>(file), index, {}};
    }
    fc.FcFontSetDestroy(set);
  }
  fc.FcPatternDestroy(pattern);
  fc.FcConfigDestroy(config);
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
