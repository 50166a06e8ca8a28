// Outlines drawn from rings summed into the atlas: what the pages carry around each glyph, and the
// quads a text becomes (the ring under every letter, pictures ringed by copies).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/render/scene/Font.h"
#include "platform/render/scene/InlinePictures.h"
#include "platform/render/scene/TextQuads.h"

namespace vx {
namespace {

constexpr int W = Font::kAtlasSize;

struct Box {
  int x0, y0, x1, y1;  // texels, y down the page
  bool Meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

Box TexelsOf(const GlyphQuad& q, int grow) {
  return {static_cast<int>(q.uv0.x * W + 0.5f) - grow, static_cast<int>(q.uv1.y * W + 0.5f) - grow,
          static_cast<int>(q.uv1.x * W + 0.5f) + grow, static_cast<int>(q.uv0.y * W + 0.5f) + grow};
}

// Every glyph of the main face: it has both rings, they fade to nothing within the reach, and
// no other glyph's ring lies where its grown quad reads (a texel more for filtering).
TEST(TextOutline, EachGlyphsRingStaysWithinItsOwnReach) {
  const Font f;
  ASSERT_TRUE(f.Valid()) << f.Error();
  const std::vector<uint8_t> plain = f.PageRgba(0);
  const std::vector<uint8_t> page = f.PageWithOutlines(0);
  std::vector<GlyphQuad> glyphs;
  for (const uint32_t cp : Font::Codepoints()) {
    std::string s;
    if (cp < 0x80) {
      s = std::string(1, static_cast<char>(cp));
    } else if (cp < 0x800) {
      s = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    } else {
      s = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
           static_cast<char>(0x80 | (cp & 0x3F))};
    }
    for (const GlyphQuad& q : f.Layout(s, Font::kBakePixels, glm::vec4(1.f)).quads) glyphs.push_back(q);
  }
  ASSERT_GT(glyphs.size(), 150u);
  auto at = [&](int x, int y, int channel) { return page[(static_cast<size_t>(y) * W + x) * 4 + channel]; };
  std::vector<char> reached(static_cast<size_t>(W) * W, 0);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const Box ink = TexelsOf(glyphs[i], 0), read = TexelsOf(glyphs[i], Font::kOutlineReach + 1);
    for (size_t j = i + 1; j < glyphs.size(); ++j)
      ASSERT_FALSE(read.Meets(TexelsOf(glyphs[j], Font::kOutlineReach))) << "glyphs " << i << " and " << j;
    for (int y = read.y0; y < read.y1; ++y)
      for (int x = read.x0; x < read.x1; ++x) {
        reached[static_cast<size_t>(y) * W + x] = 1;
        const bool edge = x == read.x0 || y == read.y0 || x == read.x1 - 1 || y == read.y1 - 1;
        if (edge) {
          ASSERT_EQ(at(x, y, 0) + at(x, y, 1), 0) << "a ring at the edge of what glyph " << i << " reads";
        }
      }
    int ringed[2] = {0, 0};
    for (int y = ink.y0; y < ink.y1; ++y)
      for (int x = ink.x0; x < ink.x1; ++x) ringed[0] += at(x, y, 0) > 0, ringed[1] += at(x, y, 1) > 0;
    EXPECT_GT(ringed[0], 0) << "glyph " << i << " has a ring for labels";
    EXPECT_GT(ringed[1], 0) << "glyph " << i << " has a ring for the screen";
  }
  // Between glyphs nothing; the coverage and the pictures' rows are left as baked.
  for (int y = 0; y < W; ++y)
    for (int x = 0; x < W; ++x) {
      const size_t k = (static_cast<size_t>(y) * W + x) * 4;
      ASSERT_EQ(page[k + 3], plain[k + 3]) << x << "," << y;
      if (y >= 880) {
        ASSERT_TRUE(std::equal(&page[k], &page[k + 3], &plain[k])) << x << "," << y;
      } else if (!reached[static_cast<size_t>(y) * W + x]) {
        ASSERT_EQ(page[k] + page[k + 1] + page[k + 2], 0) << x << "," << y;
      }
    }
}

// The ring sits wider round the labels' letters than round the screen's, and the screen's
// hangs lower, like a shadow.
TEST(TextOutline, TheScreensRingIsNarrowerAndHangsLower) {
  const Font f;
  ASSERT_TRUE(f.Valid()) << f.Error();
  const std::vector<uint8_t> page = f.PageWithOutlines(0);
  const GlyphQuad q = f.Layout("I", Font::kBakePixels, glm::vec4(1.f)).quads.at(0);
  const Box ink = TexelsOf(q, 0);
  const int midX = (ink.x0 + ink.x1) / 2, midY = (ink.y0 + ink.y1) / 2;
  auto reach = [&](int channel, int dx, int dy, int fromX, int fromY) {
    int n = 0;
    for (int x = fromX, y = fromY; page[(static_cast<size_t>(y) * W + x) * 4 + channel] > 20;
         x += dx, y += dy)
      ++n;
    return n;
  };
  // From the ink's edge outwards: right, above and below.
  const int labelRight = reach(0, 1, 0, ink.x1, midY), screenRight = reach(1, 1, 0, ink.x1, midY);
  const int labelUp = reach(0, 0, -1, midX, ink.y0), screenUp = reach(1, 0, -1, midX, ink.y0);
  const int labelDown = reach(0, 0, 1, midX, ink.y1), screenDown = reach(1, 0, 1, midX, ink.y1);
  EXPECT_NEAR(labelRight, 4.5, 1.5);
  EXPECT_NEAR(screenRight, 2.9, 1.5);
  EXPECT_EQ(labelUp, labelDown);
  EXPECT_LT(screenUp, screenDown - 2);
  EXPECT_LE(screenDown, Font::kOutlineReach);
}

// Drawing order: the whole ring first, so no letter's ring darkens a letter before it, then the
// letters. A glyph's ring is its quad grown by the reach; a picture is ringed by eight copies,
// tinted as the text would tint it.
TEST(TextOutline, TheRingComesUnderEveryLetter) {
  RegisterInlinePicture(
      4, {[](int size) { return std::vector<uint8_t>(static_cast<size_t>(size) * size * 4, 255); },
          InlineTint::OwnColours});
  const Font f;
  ASSERT_TRUE(f.Valid()) << f.Error();
  const float size = 32.f;
  const TextLayout layout = f.Layout("AV<sprite=4>7", size, {1.f, 1.f, 0.f, 1.f});
  ASSERT_EQ(layout.quads.size(), 4u);
  const glm::vec4 ring{0.f, 0.f, 0.5f, 0.6f};
  std::vector<TextQuad> quads;
  AppendTextQuads(layout, size, kScreenOutline, ring, quads);
  ASSERT_EQ(quads.size(), 3u + 8u + 4u);
  const float grow = Font::kOutlineReach * size / Font::kBakePixels, growUv = Font::kOutlineReach / float(W);
  int rings = 0, copies = 0;
  for (size_t i = 0; i < 11; ++i) {
    const TextQuad& q = quads[i];
    if (q.kind == TextQuad::Kind::Ring) {
      const GlyphQuad& g = layout.quads[static_cast<size_t>(rings < 2 ? rings : 3)];
      EXPECT_EQ(q.color, ring);
      EXPECT_NEAR(q.p0.x, g.p0.x - grow, 1e-4f);
      EXPECT_NEAR(q.p1.y, g.p1.y + grow, 1e-4f);
      EXPECT_NEAR(q.uv0.y, g.uv0.y + growUv, 1e-6f) << "v runs down the page";
      EXPECT_NEAR(q.uv1.x, g.uv1.x + growUv, 1e-6f);
      EXPECT_LT(q.ringLog, 0.f);
      ++rings;
    } else {
      ASSERT_EQ(q.kind, TextQuad::Kind::Texel) << i;
      EXPECT_EQ(q.color, glm::vec4(1.f, 1.f, 1.f, ring.w)) << "the picture's copies keep its colours";
      const glm::vec2 moved = q.p0 - layout.quads[2].p0;
      EXPECT_NEAR(glm::length(moved + glm::vec2(0.f, kScreenOutline.drop * kScreenOutline.width * size)),
                  kScreenOutline.width * size, 0.05f * size);
      ++copies;
    }
  }
  EXPECT_EQ(rings, 3);
  EXPECT_EQ(copies, 8);
  for (size_t i = 0; i < 4; ++i) {
    const TextQuad& q = quads[11 + i];
    EXPECT_EQ(q.p0, layout.quads[i].p0);
    EXPECT_EQ(q.color, layout.quads[i].color);
    EXPECT_EQ(q.kind, i == 2 ? TextQuad::Kind::Texel : TextQuad::Kind::Glyph);
  }
  // Opacity from the share: all eight copies over one another at 0.6 leave 0.4^8 through.
  EXPECT_NEAR(1.f - std::exp2(quads[0].ringLog), 1.f - std::pow(0.4f, 8.f), 1e-5f);

  quads.clear();
  AppendTextQuads(layout, size, kScreenOutline, glm::vec4(0.f), quads);
  EXPECT_EQ(quads.size(), 4u) << "no ring, no outline quads";
}

}  // namespace
}  // namespace vx
