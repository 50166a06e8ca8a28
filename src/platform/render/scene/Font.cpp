/*
 * Turns text with inline colour and picture tags into coloured, textured quads, then measures and
 * places the result. Layout walks the string once, handling tags first and decoding the rest into
 * code points that are looked up in the sorted glyph table. Lines are shifted for alignment as
 * they end, because only then is their width known. Coordinates have y pointing up, with the first
 * baseline at 0. Measure runs a full layout for its bounds, and Origin converts a finished
 * layout's bounds into a position within a box.
 */
#include "platform/render/scene/Font.h"

#include <algorithm>
#include <charconv>

#include "platform/core/Log.h"
#include "platform/render/scene/FontImpl.h"
#include "platform/render/scene/InlinePictures.h"

namespace vx {

using namespace font;

namespace {

// Decodes one UTF-8 code point; malformed bytes come back as themselves.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  // Takes at least one byte, so a caller's loop always advances; `i` must be inside the string.
  const auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  // Keeps the lead byte's payload bits. For E2 82 AC, `extra` is 2 and the mask 0x0F, giving 2,
  // then 0x82, then 0x20AC.
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra && i < s.size(); ++k) {
    const auto cc = static_cast<unsigned char>(s[i]);
    if ((cc & 0xC0) != 0x80) break;
    cp = (cp << 6) | (cc & 0x3F);
    ++i;
  }
  return cp;
}

bool ParseHexColor(std::string_view hex, glm::vec4& out) {
  if (!hex.empty() && hex[0] == '#') hex.remove_prefix(1);
  if (hex.size() != 6 && hex.size() != 8) return false;
  // Alpha stays 1 when only six digits are given: #ff8000 becomes 1, 0.502, 0, 1.
  float v[4] = {1, 1, 1, 1};
  for (size_t k = 0; k < hex.size() / 2; ++k) {
    unsigned value = 0;
    for (size_t j = 0; j < 2; ++j) {
      const char ch = hex[k * 2 + j];
      value <<= 4;
      if (ch >= '0' && ch <= '9') value |= static_cast<unsigned>(ch - '0');
      else if (ch >= 'a' && ch <= 'f') value |= static_cast<unsigned>(ch - 'a' + 10);
      else if (ch >= 'A' && ch <= 'F') value |= static_cast<unsigned>(ch - 'A' + 10);
      else return false;
    }
    v[k] = static_cast<float>(value) / 255.f;
  }
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

}  // namespace

Font::Region Font::PictureRegion(int index) {
  // Square slots below the glyph rows, left of and right of the white block.
  const int x = index == 0 ? 4 : kWhiteX + 16 + (index - 1) * (kPicturePixels + 8);
  const float W = kAtlasSize;
  // The first corner has the larger v because atlas rows run downwards while quads run upwards, as
  // with glyphs.
  return {{x / W, (kGlyphRows + 4.f + kPicturePixels) / W}, {(x + kPicturePixels) / W, (kGlyphRows + 4.f) / W}};
}

const Font::Glyph* Font::Find(uint32_t cp) const {
  // Relies on the glyphs being sorted by code point.
  auto it = std::lower_bound(impl_->glyphs.begin(), impl_->glyphs.end(), cp,
                             [](const Glyph& g, uint32_t c) { return g.codepoint < c; });
  return it != impl_->glyphs.end() && it->codepoint == cp ? &*it : nullptr;
}

TextLayout Font::Layout(std::string_view text, float size, const glm::vec4& color, TextAlign align,
                        float lineSpacing) const {
  TextLayout out;
  const float s = size / kBakePixels;
  const float lineHeight = (ascent_ - descent_ + lineGap_) * s * lineSpacing;
  const float W = static_cast<float>(kAtlasSize);
  glm::vec4 current = color;
  std::vector<glm::vec4> colorStack;
  float x = 0.f;
  float baseline = 0.f;
  size_t lineStart = 0;
  float minX = 0.f, maxX = 0.f;
  bool any = false;

  auto finishLine = [&] {
    const float width = x;
    const float shift = align == TextAlign::Left ? 0.f : align == TextAlign::Center ? -width * 0.5f : -width;
    for (size_t k = lineStart; k < out.quads.size(); ++k) {
      out.quads[k].p0.x += shift;
      out.quads[k].p1.x += shift;
    }
    minX = any ? std::min(minX, shift) : shift;
    maxX = any ? std::max(maxX, shift + width) : shift + width;
    any = true;
    ++out.lines;
    lineStart = out.quads.size();
    x = 0.f;
  };

  size_t i = 0;
  while (i < text.size()) {
    // An unclosed, unknown or malformed tag falls through and is drawn as ordinary text.
    if (text[i] == '<') {
      const size_t close = text.find('>', i);
      if (close != std::string_view::npos) {
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        if (tag.rfind("sprite=", 0) == 0) {
          // Stays -1 if no number can be read. A tag whose picture is not found is swallowed and
          // takes no space.
          int index = -1;
          const std::string_view n = tag.substr(7);
          std::from_chars(n.data(), n.data() + n.size(), index);
          if (const InlinePicture* pic = FindInlinePicture(index)) {
            const float h = ascent_ * s * 1.05f;
            const float y0 = baseline - 0.12f * size;
            const float x0 = x + 0.04f * size;
            const Region r = PictureRegion(index);
            const glm::vec4 tint = pic->tint == InlineTint::TextColour ? current : glm::vec4(1, 1, 1, current.w);
            out.quads.push_back({{x0, y0}, {x0 + h, y0 + h}, r.uv0, r.uv1, tint, 0, index});
            // The advance leaves a margin of 0.04 of the size on either side of the picture.
            x += h + 0.08f * size;
          }
          i = close + 1;
          continue;
        }
        if (tag.rfind("color=", 0) == 0) {
          glm::vec4 c;
          if (ParseHexColor(tag.substr(6), c)) {
            // Saves the colour in force so nested tags return to it; a surplus closing tag falls
            // back to the base colour.
            colorStack.push_back(current);
            current = c;
            i = close + 1;
            continue;
          }
        }
        if (tag == "/color") {
          current = colorStack.empty() ? color : colorStack.back();
          if (!colorStack.empty()) colorStack.pop_back();
          i = close + 1;
          continue;
        }
      }
    }
    const uint32_t cp = NextCodepoint(text, i);
    if (cp == '\n') {
      finishLine();
      baseline -= lineHeight;
      continue;
    }
    const Glyph* g = Find(cp);
    // The insert succeeds only the first time, so each missing code point is logged once.
    if (g == nullptr && valid_ && impl_->undrawable.insert(cp).second)
      LogWarning("font: no glyph for " + CodepointName(cp) + " in the atlas of " + impl_->path + "; drawn as ?");
    if (g == nullptr) g = Find('?');
    if (g == nullptr) continue;
    const stbtt_packedchar& pc = g->pc;
    // Glyphs with an empty box, such as a space, only move the pen.
    if (pc.x1 > pc.x0) {
      GlyphQuad q;
      // Packed offsets grow downwards, hence the negation: with yoff -20, yoff2 4 and scale 0.5
      // the quad spans -2 to 10 around the baseline.
      q.p0 = {x + pc.xoff * s, baseline - pc.yoff2 * s};
      q.p1 = {x + pc.xoff2 * s, baseline - pc.yoff * s};
      q.uv0 = {pc.x0 / W, pc.y1 / W};
      q.uv1 = {pc.x1 / W, pc.y0 / W};
      q.color = current;
      q.page = g->page;
      out.quads.push_back(q);
    }
    x += pc.xadvance * s;
  }
  // Closes the last line, so empty text still counts as one line.
  finishLine();
  // `baseline` is now that of the last line, so the height runs from the first line's ascent to
  // the last one's descent whatever the glyphs drawn.
  out.min = {minX, baseline + descent_ * s};
  out.max = {maxX, ascent_ * s};
  return out;
}

glm::vec2 Font::Measure(std::string_view text, float size) const {
  const TextLayout l = Layout(text, size, glm::vec4(1.f));
  return l.max - l.min;
}

glm::vec2 Font::Origin(const TextLayout& layout, float size, TextAlign align, TextVAlign valign, glm::vec2 corner,
                       glm::vec2 extent) const {
  const float capTop = Ascent(size) * 0.78f;
  // Undoes the descent Layout added, so `size` must be the one the layout was made with. `align`
  // must match too, as the quads are already shifted.
  const float lastBaseline = layout.min.y - Descent(size);
  const float x = align == TextAlign::Left     ? corner.x
                  : align == TextAlign::Center ? corner.x + extent.x * 0.5f
                                               : corner.x + extent.x;
  // Centres the span from capital tops to last baseline, ignoring descenders. With tops at 8, last
  // baseline at -12 and a box 40 high, the origin is 22 up and the text spans 10 to 30.
  const float y = valign == TextVAlign::Top      ? corner.y + extent.y - capTop
                  : valign == TextVAlign::Bottom ? corner.y - lastBaseline
                                                 : corner.y + extent.y * 0.5f - (capTop + lastBaseline) * 0.5f;
  return {x, y};
}

}  // namespace vx
