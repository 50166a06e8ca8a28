#pragma once
// What the two halves of the font share: baking faces into pages (FontBake.cpp, run once per
// stack) and laying out text with what was baked (Font.cpp, run every frame).
#include <set>
#include <string>
#include <vector>

#include "platform/render/scene/Font.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace vx {

struct Font::Glyph {
  uint32_t codepoint;
  int page;
  stbtt_packedchar pc;
};

struct Font::Impl {
  std::vector<Glyph> glyphs;  // sorted by codepoint
  std::string path;
  size_t mainPages = 1;  // the main face's pages; the fallbacks' come after them
  mutable std::set<uint32_t> undrawable;  // asked for, not in the atlas: warned about once each
};

namespace font {
constexpr int kGlyphRows = 880;      // glyphs pack above this row
constexpr int kPicturePixels = 128;  // inline pictures live below it
constexpr int kWhiteX = 200;         // and a white block between the first and the second
// Texels between packed glyphs (and from the packed area's edges): room for both neighbours'
// outlines, with a texel to spare for filtering.
constexpr int kGlyphGap = 2 * Font::kOutlineReach + 2;
std::string CodepointName(uint32_t cp);
}  // namespace font

}  // namespace vx
