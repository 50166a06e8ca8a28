#include "platform/render/scene/Font.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/core/Log.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

#include "platform/render/scene/InlinePictures.h"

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

namespace {

constexpr int kGlyphRows = 880;      // glyphs pack above this row
constexpr int kPicturePixels = 128;  // inline pictures live below it
constexpr int kWhiteX = 200;         // and a white block between the first and the second

struct Range {
  int first, count;
};
// What the atlas holds: printable ASCII, Latin-1, the bullet and the cross. A face for the game
// (the web build's subset of it) needs exactly these.
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {0x2022, 1}, {0x2715, 1}};

std::string CodepointName(uint32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

// Decodes one UTF-8 code point; malformed bytes come back as themselves.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  const auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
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
  return {{x / W, (kGlyphRows + 4.f + kPicturePixels) / W}, {(x + kPicturePixels) / W, (kGlyphRows + 4.f) / W}};
}

bool Font::Refresh() {
  const uint64_t version = InlinePicturesVersion();
  if (picturesBaked_ && version == picturesVersion_) return false;
  picturesBaked_ = true;
  picturesVersion_ = version;
  const size_t W = kAtlasSize;
  std::vector<uint8_t>& atlas = pages_[0];
  for (int i = 0; i < kInlinePictureCount; ++i) {
    const InlinePicture* pic = FindInlinePicture(i);
    std::vector<uint8_t> px = pic ? pic->draw(kPicturePixels) : std::vector<uint8_t>();
    px.resize(static_cast<size_t>(kPicturePixels) * kPicturePixels * 4, 0);
    const Region r = PictureRegion(i);
    const auto x0 = static_cast<size_t>(r.uv0.x * W + 0.5f);
    for (size_t y = 0; y < kPicturePixels; ++y)
      std::memcpy(&atlas[((kGlyphRows + 4 + y) * W + x0) * 4], &px[y * kPicturePixels * 4], kPicturePixels * 4);
  }
  return true;
}

Font::Font(const std::string& path) : Font(std::vector<FontFace>{FontFace{path, 0, {}}}) {}

Font::Font(std::vector<FontFace> faces) : impl_(std::make_unique<Impl>()) {
  const int W = kAtlasSize;
  pages_.emplace_back(static_cast<size_t>(W) * W * 4, 0);
  Refresh();
  // A white block for solid shapes drawn with the text shader (the plates behind 3D labels).
  for (int y = kGlyphRows + 4; y < kGlyphRows + 12; ++y)
    for (int x = kWhiteX; x < kWhiteX + 8; ++x) std::memset(&pages_[0][(static_cast<size_t>(y) * W + x) * 4], 255, 4);
  whiteUv_ = {(kWhiteX + 4.f) / W, (kGlyphRows + 8.f) / W};

  if (faces.empty()) faces.emplace_back();
  if (faces[0].path.empty()) faces[0].path = DefaultFontPath();
  if (faces[0].path.empty()) {
    error_ = "no TrueType font found (install fonts-dejavu-core, or point VEXA_FONT at a .ttf file)";
    return;
  }
  if (!Bake(faces[0], true)) return;
  impl_->path = faces[0].path;
  impl_->mainPages = pages_.size();
  valid_ = true;
  SetFallbacks({faces.begin() + 1, faces.end()});
}

Font::~Font() = default;

bool Font::SetFallbacks(const std::vector<FontFace>& faces) {
  if (!valid_) return false;
  pages_.resize(impl_->mainPages);
  const auto mainPages = static_cast<int>(impl_->mainPages);
  std::erase_if(impl_->glyphs, [mainPages](const Glyph& g) { return g.page >= mainPages; });
  impl_->undrawable.clear();
  ++pagesVersion_;
  bool ok = true;
  for (const FontFace& face : faces) ok = Bake(face, false) && ok;
  return ok;
}

int Font::GlyphCount() const { return static_cast<int>(impl_->glyphs.size()); }

// Packs the face's wanted characters that no face before it holds: the main face from page 0's
// glyph rows on, a fallback on fresh pages, as many as they take.
bool Font::Bake(const FontFace& face, bool main) {
  const std::string name = face.path + (face.index > 0 ? " (face " + std::to_string(face.index) + ")" : "");
  std::ifstream in(face.path, std::ios::binary);
  if (!in) {
    error_ = "cannot open font " + face.path;
    return false;
  }
  std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int offset = ttf.empty() || face.index < 0 ? -1 : stbtt_GetFontOffsetForIndex(ttf.data(), face.index);
  stbtt_fontinfo info;
  if (offset < 0 || !stbtt_InitFont(&info, ttf.data(), offset)) {
    error_ = "not a TrueType or OpenType font: " + name;
    return false;
  }
  std::vector<uint32_t> wanted = face.codepoints.empty() ? Codepoints() : face.codepoints;
  if (face.everyGlyph) {
    wanted.clear();
    for (uint32_t cp = 0x20; cp <= 0xFFFF; ++cp)
      if (stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) != 0) wanted.push_back(cp);
  }
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  std::vector<int> todo;
  std::string lacking;
  int lackingCount = 0;
  for (const uint32_t cp : wanted) {
    if (Find(cp) != nullptr) continue;
    if (stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) != 0) {
      todo.push_back(static_cast<int>(cp));
    } else if (++lackingCount <= 8) {
      lacking += " " + CodepointName(cp);
    }
  }
  if (lackingCount > 0)
    LogWarning("font: " + name + " has no glyph for " + std::to_string(lackingCount) +
               " of the characters the game draws:" + lacking + (lackingCount > 8 ? " ..." : ""));
  if (main) {
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakePixels);
    ascent_ = static_cast<float>(asc) * scale;
    descent_ = static_cast<float>(desc) * scale;
    lineGap_ = static_cast<float>(gap) * scale;
  }
  const int W = kAtlasSize;
  bool onPageZero = main;
  while (!todo.empty()) {
    const int rows = onPageZero ? kGlyphRows : W;
    std::vector<uint8_t> alpha(static_cast<size_t>(W) * rows, 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, alpha.data(), W, rows, W, 2, nullptr)) {
      error_ = "font atlas packing failed";
      return false;
    }
    std::vector<stbtt_packedchar> chars(todo.size());
    std::vector<stbrp_rect> rects(todo.size());
    stbtt_pack_range range{};
    range.font_size = kBakePixels;
    range.array_of_unicode_codepoints = todo.data();
    range.num_chars = static_cast<int>(todo.size());
    range.chardata_for_range = chars.data();
    const int n = stbtt_PackFontRangesGatherRects(&pack, &info, &range, 1, rects.data());
    stbtt_PackFontRangesPackRects(&pack, rects.data(), n);
    stbtt_PackFontRangesRenderIntoRects(&pack, &info, &range, 1, rects.data());
    stbtt_PackEnd(&pack);
    const int page = onPageZero ? 0 : PageCount();
    if (!onPageZero) pages_.emplace_back(static_cast<size_t>(W) * W * 4, 0);
    std::vector<uint8_t>& atlas = pages_[static_cast<size_t>(page)];
    for (size_t i = 0; i < alpha.size(); ++i) {
      uint8_t* o = &atlas[i * 4];
      o[0] = o[1] = o[2] = 255;
      o[3] = alpha[i];
    }
    std::vector<int> left;
    for (size_t k = 0; k < todo.size(); ++k) {
      if (rects[k].was_packed) impl_->glyphs.push_back({static_cast<uint32_t>(todo[k]), page, chars[k]});
      else left.push_back(todo[k]);
    }
    if (left.size() == todo.size()) {
      error_ = "a glyph of " + name + " is larger than an atlas page";
      return false;
    }
    todo = std::move(left);
    onPageZero = false;
    ++pagesVersion_;
  }
  std::sort(impl_->glyphs.begin(), impl_->glyphs.end(),
            [](const Glyph& a, const Glyph& b) { return a.codepoint < b.codepoint; });
  return true;
}

std::vector<uint32_t> Font::Codepoints() {
  std::vector<uint32_t> out;
  for (const Range& r : kRanges)
    for (int k = 0; k < r.count; ++k) out.push_back(static_cast<uint32_t>(r.first + k));
  return out;
}

const Font::Glyph* Font::Find(uint32_t cp) const {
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
    if (text[i] == '<') {
      const size_t close = text.find('>', i);
      if (close != std::string_view::npos) {
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        if (tag.rfind("sprite=", 0) == 0) {
          int index = -1;
          const std::string_view n = tag.substr(7);
          std::from_chars(n.data(), n.data() + n.size(), index);
          if (const InlinePicture* pic = FindInlinePicture(index)) {
            const float h = ascent_ * s * 1.05f;
            const float y0 = baseline - 0.12f * size;
            const float x0 = x + 0.04f * size;
            const Region r = PictureRegion(index);
            const glm::vec4 tint = pic->tint == InlineTint::TextColour ? current : glm::vec4(1, 1, 1, current.w);
            out.quads.push_back({{x0, y0}, {x0 + h, y0 + h}, r.uv0, r.uv1, tint});
            x += h + 0.08f * size;
          }
          i = close + 1;
          continue;
        }
        if (tag.rfind("color=", 0) == 0) {
          glm::vec4 c;
          if (ParseHexColor(tag.substr(6), c)) {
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
    if (g == nullptr && valid_ && impl_->undrawable.insert(cp).second)
      LogWarning("font: no glyph for " + CodepointName(cp) + " in the atlas of " + impl_->path + "; drawn as ?");
    if (g == nullptr) g = Find('?');
    if (g == nullptr) continue;
    const stbtt_packedchar& pc = g->pc;
    if (pc.x1 > pc.x0) {
      GlyphQuad q;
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
  finishLine();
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
  const float lastBaseline = layout.min.y - Descent(size);
  const float x = align == TextAlign::Left     ? corner.x
                  : align == TextAlign::Center ? corner.x + extent.x * 0.5f
                                               : corner.x + extent.x;
  const float y = valign == TextVAlign::Top      ? corner.y + extent.y - capTop
                  : valign == TextVAlign::Bottom ? corner.y - lastBaseline
                                                 : corner.y + extent.y * 0.5f - (capTop + lastBaseline) * 0.5f;
  return {x, y};
}

}  // namespace vx
