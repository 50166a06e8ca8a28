/*
 * Turns a finished text layout into a flat list of quads, appended to the caller's vector without
 * clearing it. Order carries the layering: outline quads go in first, so the letters added after
 * them land on top. Glyphs and inline pictures share one path through Plain and part ways only in
 * how their outline is made.
 */
#include "platform/render/scene/TextQuads.h"

#include <algorithm>
#include <cmath>

#include "platform/render/scene/InlinePictures.h"

namespace vx {

namespace {

TextQuad Plain(const GlyphQuad& q, glm::vec2 offset, const glm::vec4& color) {
  TextQuad t;
  t.p0 = q.p0 + offset;
  t.p1 = q.p1 + offset;
  t.uv0 = q.uv0;
  t.uv1 = q.uv1;
  t.color = color;
  t.page = q.page;
  t.kind = q.picture >= 0 ? TextQuad::Kind::Texel : TextQuad::Kind::Glyph;
  return t;
}

}  // namespace

void AppendTextQuads(const TextLayout& layout, float size, OutlineRing ring, const glm::vec4& ringColor,
                     std::vector<TextQuad>& out) {
  // A ring alpha of 0 skips the whole outline pass, leaving just the text.
  if (ringColor.w > 0.f) {
    const float texel = size / Font::kBakePixels;
    const glm::vec2 grow(Font::kOutlineReach * texel),
        growUv(Font::kOutlineReach / static_cast<float>(Font::kAtlasSize));
    // Alpha 0.5 gives 8 * log2(0.5) = -8, so a full share has opacity 1 - 2^-8, about 0.996. The
    // 1e-4 floor keeps alpha 1 from taking the logarithm of zero.
    const float ringLog = 8.f * std::log2(std::max(1.f - std::min(ringColor.w, 1.f), 1e-4f));
    const float width = ring.width * size;
    for (const GlyphQuad& q : layout.quads) {
      if (q.picture >= 0) {
        // Pictures have no ring in the atlas: eight copies, tinted as the text would tint them.
        const InlinePicture* pic = FindInlinePicture(q.picture);
        const glm::vec4 tint =
            pic && pic->tint == InlineTint::TextColour ? ringColor : glm::vec4(1.f, 1.f, 1.f, ringColor.w);
        for (const auto& d : kOutlineDirections)
          out.push_back(Plain(q, glm::vec2(d[0], d[1] - ring.drop) * width, tint));
        continue;
      }
      TextQuad t;
      // uv v runs down the page, y up the text.
      t.p0 = q.p0 - grow;
      t.p1 = q.p1 + grow;
      t.uv0 = {q.uv0.x - growUv.x, q.uv0.y + growUv.y};
      t.uv1 = {q.uv1.x + growUv.x, q.uv1.y - growUv.y};
      t.color = ringColor;
      t.page = q.page;
      t.kind = TextQuad::Kind::Ring;
      t.ringLog = ringLog;
      out.push_back(t);
    }
  }
  for (const GlyphQuad& q : layout.quads) out.push_back(Plain(q, {0.f, 0.f}, q.color));
}

void AppendTextCopy(const TextLayout& layout, glm::vec2 offset, const glm::vec4& color,
                    std::vector<TextQuad>& out) {
  // The alphas multiply: a 0.5 shadow of a 0.5 quad comes out at 0.25.
  for (const GlyphQuad& q : layout.quads)
    out.push_back(Plain(q, offset, {glm::vec3(color), color.w * q.color.w}));
}

}  // namespace vx
