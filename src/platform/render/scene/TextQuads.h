#pragma once
// A laid-out text as the quads that draw it, in order: its outline (one grown quad per glyph
// reading the ring summed into the atlas, eight offset copies per picture), then the text itself.
// Pure data, so the order and the geometry can be tested without GL.
#include <vector>

#include "platform/render/scene/Font.h"

namespace vx {

struct TextQuad {
  enum class Kind {
    Texel = 0,  // the atlas' own colours times the quad's: pictures, the white block
    Glyph = 1,  // the quad's colour, with the glyph's coverage (alpha) as opacity
    Ring = 2,   // the quad's colour, opacity from the ring share in the outline's channel
  };
  glm::vec2 p0, p1;  // layout units, as GlyphQuad
  glm::vec2 uv0, uv1;
  glm::vec4 color;
  int page = 0;
  Kind kind = Kind::Glyph;
  // Rings: 8 * log2(1 - alpha), so that opacity = 1 - exp2(ringLog * share) is what eight copies
  // at that alpha blended over one another would give.
  float ringLog = 0.f;
};

// Appends the quads of `layout`, laid out at `size`: first its ring in `ringColor` when its alpha
// is above 0, then the glyphs and pictures.
void AppendTextQuads(const TextLayout& layout, float size, OutlineRing ring, const glm::vec4& ringColor,
                     std::vector<TextQuad>& out);

// One copy of the whole text moved by `offset` in `color` (its alpha times each quad's), as a
// drop shadow: pictures take the colour as a silhouette.
void AppendTextCopy(const TextLayout& layout, glm::vec2 offset, const glm::vec4& color,
                    std::vector<TextQuad>& out);

}  // namespace vx
