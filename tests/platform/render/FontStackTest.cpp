// A stack of faces: the characters the main face lacks come from the fallbacks, on pages of
// their own that can be dropped and baked again for another script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/scene/Font.h"
#include "support/LogCatcher.h"

namespace vx {
namespace {

std::string Utf8(const std::vector<uint32_t>& cps) {
  std::string s;
  for (const uint32_t cp : cps) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return s;
}

FontFace CjkFace(std::vector<uint32_t> cps) {
  std::optional<FontFace> face = FindFontFace("Noto Sans CJK JP:bold");
  if (!face) return {};
  face->codepoints = std::move(cps);
  return *face;
}

const std::vector<uint32_t> kKana = {0x30B2, 0x30FC, 0x30E0, 0x3092, 0x59CB, 0x3081, 0x308B};  // "ゲームを始める"

TEST(FontStack, TheFallbackDrawsWhatTheMainFaceLacksOnItsOwnPage) {
  const FontFace cjk = CjkFace(kKana);
  ASSERT_FALSE(cjk.path.empty()) << "no Noto Sans CJK (fonts-noto-cjk)";
  const Font alone;
  Font stack({FontFace{}, cjk});
  ASSERT_TRUE(stack.Valid()) << stack.Error();
  EXPECT_EQ(stack.PageCount(), 2);
  EXPECT_FLOAT_EQ(stack.Ascent(64.f), alone.Ascent(64.f)) << "the main face sets the metrics";

  vxtest::LogCatcher log;
  const TextLayout mixed = stack.Layout("A" + Utf8(kKana), 40.f, glm::vec4(1));
  ASSERT_EQ(mixed.quads.size(), 1 + kKana.size());
  EXPECT_EQ(mixed.quads[0].page, 0);
  for (size_t i = 1; i < mixed.quads.size(); ++i) EXPECT_EQ(mixed.quads[i].page, 1) << i;
  EXPECT_FALSE(log.Has("font:")) << log.All();
  // A glyph of the fallback is as tall as a capital of the main face, give or take.
  const float capital = mixed.quads[0].p1.y - mixed.quads[0].p0.y;
  const float ideograph = mixed.quads[5].p1.y - mixed.quads[5].p0.y;
  EXPECT_NEAR(ideograph / capital, 1.f, 0.25f);

  // Without the fallback its pages go and the renderer is told so.
  const uint64_t version = stack.PagesVersion();
  EXPECT_TRUE(stack.SetFallbacks({}));
  EXPECT_EQ(stack.PageCount(), 1);
  EXPECT_NE(stack.PagesVersion(), version);
  EXPECT_FALSE(stack.Holds(kKana[0]));
  EXPECT_TRUE(stack.Holds('A'));
  EXPECT_EQ(stack.GlyphCount(), alone.GlyphCount());
}

// Many more glyphs than one page holds spill onto further pages; every one is still found, and
// on the page its uvs point into.
TEST(FontStack, GlyphsBeyondOnePageSpillOntoMore) {
  std::vector<uint32_t> many;
  for (uint32_t cp = 0x4E00; cp < 0x4E00 + 700; ++cp) many.push_back(cp);
  Font f({FontFace{}, CjkFace(many)});
  ASSERT_TRUE(f.Valid()) << f.Error();
  EXPECT_GE(f.PageCount(), 3);
  std::vector<int> perPage(static_cast<size_t>(f.PageCount()), 0);
  const TextLayout l = f.Layout(Utf8(many), 20.f, glm::vec4(1));
  ASSERT_EQ(l.quads.size(), many.size());
  for (const GlyphQuad& q : l.quads) {
    ASSERT_GE(q.page, 1);
    ASSERT_LT(q.page, f.PageCount());
    ++perPage[static_cast<size_t>(q.page)];
    // The glyph's ink is on the page its quad names.
    const std::vector<uint8_t>& rgba = f.PageRgba(q.page);
    const auto x0 = static_cast<size_t>(q.uv0.x * Font::kAtlasSize), x1 = static_cast<size_t>(q.uv1.x * Font::kAtlasSize);
    const auto y0 = static_cast<size_t>(q.uv1.y * Font::kAtlasSize), y1 = static_cast<size_t>(q.uv0.y * Font::kAtlasSize);
    size_t inked = 0;
    for (size_t y = y0; y < y1; ++y)
      for (size_t x = x0; x < x1; ++x) inked += rgba[(y * Font::kAtlasSize + x) * 4 + 3] > 128;
    ASSERT_GT(inked, (x1 - x0) * (y1 - y0) / 10) << "no ink for a glyph on page " << q.page;
  }
  for (int p = 1; p < f.PageCount(); ++p) EXPECT_GT(perPage[static_cast<size_t>(p)], 0) << "page " << p;
}

// A fallback that cannot be read is named; the main face goes on drawing.
TEST(FontStack, AnUnreadableFallbackIsNamedAndTheMainFaceStays) {
  struct Case {
    FontFace face;
    std::string named;
  };
  FontFace wrongIndex = CjkFace(kKana);
  wrongIndex.index = 40;
  const Case cases[] = {{{"/nowhere/face.otf", 0, kKana}, "/nowhere/face.otf"}, {wrongIndex, "(face 40)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    Font f;
    EXPECT_FALSE(f.SetFallbacks({c.face}));
    EXPECT_TRUE(f.Valid());
    EXPECT_NE(f.Error().find(c.named), std::string::npos) << f.Error();
    EXPECT_EQ(f.PageCount(), 1);
    EXPECT_EQ(f.Layout("Ab", 20.f, glm::vec4(1)).quads.size(), 2u);
  }
}

}  // namespace
}  // namespace vx
