#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/render/scene/Font.h"
#include "platform/render/scene/InlinePictures.h"
#include "platform/render/scene/RenderList.h"
#include "support/LogCatcher.h"

namespace vx {
namespace {

// Built on first use and then kept, so the font is loaded once. It takes the default path in force
// at that moment.
const Font& SharedFont() {
  static const Font font;
  return font;
}

// The face comes from the system's font configuration, not from a path fixed in the code.
TEST(FontLookup, FindsALoadableTrueTypeFaceAndVexaFontWins) {
  const char* saved = std::getenv("VEXA_FONT");
  // Copied because changing the environment may invalidate the pointer that getenv returned.
  const std::string restore = saved ? saved : "";
  ::unsetenv("VEXA_FONT");
  const std::string found = DefaultFontPath();
  ASSERT_FALSE(found.empty());
  EXPECT_TRUE(std::filesystem::exists(found)) << found;
  EXPECT_TRUE(Font(found).Valid()) << found;
  ::setenv("VEXA_FONT", "/nowhere/face.ttf", 1);
  EXPECT_EQ(DefaultFontPath(), "/nowhere/face.ttf");
  // A default-built font takes the path from DefaultFontPath, so it must fail on the variable set
  // above and name that path in its error.
  const Font missing;
  EXPECT_FALSE(missing.Valid());
  EXPECT_NE(missing.Error().find("/nowhere/face.ttf"), std::string::npos) << missing.Error();
  if (saved) ::setenv("VEXA_FONT", restore.c_str(), 1); else ::unsetenv("VEXA_FONT");
}

TEST(FontLayout, AlignmentPlacesTheBlock) {
  const Font& f = SharedFont();
  ASSERT_TRUE(f.Valid()) << f.Error();
  const TextLayout left = f.Layout("Hello", 50.f, glm::vec4(1), TextAlign::Left);
  const TextLayout centre = f.Layout("Hello", 50.f, glm::vec4(1), TextAlign::Center);
  const TextLayout right = f.Layout("Hello", 50.f, glm::vec4(1), TextAlign::Right);
  ASSERT_EQ(left.quads.size(), 5u);
  EXPECT_NEAR(left.min.x, 0.f, 1e-4f);
  EXPECT_NEAR(right.max.x, 0.f, 1e-4f);
  // A centred block reaches equally far to both sides of x = 0.
  EXPECT_NEAR(centre.min.x, -centre.max.x, 1e-3f);
  const float width = left.max.x - left.min.x;
  EXPECT_GT(width, 100.f);  // five bold letters at 50 px
  EXPECT_LT(width, 250.f);
  // Text scales with size.
  EXPECT_NEAR(f.Measure("Hello", 100.f).x, 2.f * width, 0.5f);
}

TEST(FontLayout, LinesStackDownwardsAndEachIsAligned) {
  const Font& f = SharedFont();
  const TextLayout l = f.Layout("WIDE LINE\nx", 40.f, glm::vec4(1), TextAlign::Center);
  EXPECT_EQ(l.lines, 2);
  const GlyphQuad& x = l.quads.back();
  EXPECT_LT(x.p1.y, 0.f);  // second line below the first baseline
  EXPECT_NEAR((x.p0.x + x.p1.x) * 0.5f, 0.f, 6.f);  // short line centred on its own
}

// Inline pictures of these tests: 0 keeps its colours, 1 takes the text's; 2 and up are free.
void RegisterTestPictures() {
  auto solid = [](int size) { return std::vector<uint8_t>(static_cast<size_t>(size) * size * 4, 255); };
  RegisterInlinePicture(0, {solid, InlineTint::OwnColours});
  RegisterInlinePicture(1, {solid, InlineTint::TextColour});
}

TEST(FontLayout, RichTextPicturesAndColourTags) {
  RegisterTestPictures();
  const Font& f = SharedFont();
  const glm::vec4 white(1.f), red(1, 0, 0, 1);
  const TextLayout one = f.Layout("<sprite=0>", 64.f, white);
  ASSERT_EQ(one.quads.size(), 1u);
  EXPECT_EQ(one.quads[0].uv0, Font::PictureRegion(0).uv0);
  EXPECT_EQ(one.quads[0].uv1, Font::PictureRegion(0).uv1);
  EXPECT_GT(one.quads[0].p1.x - one.quads[0].p0.x, 30.f);

  const TextLayout mixed = f.Layout("a<color=#ff0000>b<sprite=0><sprite=1></color>c<sprite=0>", 32.f, white);
  ASSERT_EQ(mixed.quads.size(), 6u);
  EXPECT_EQ(mixed.quads[0].color, white);
  EXPECT_EQ(mixed.quads[1].color, red);
  EXPECT_EQ(mixed.quads[2].color, white) << "in its own colours inside red text";
  EXPECT_EQ(mixed.quads[3].color, red) << "a mask takes the text's colour";
  EXPECT_EQ(mixed.quads[3].uv0, Font::PictureRegion(1).uv0);
  EXPECT_EQ(mixed.quads[4].color, white);
  EXPECT_GT(mixed.quads[5].p0.x, mixed.quads[4].p0.x);  // pictures follow the text inline

  // A picture nobody registered draws nothing and takes no room; other tags print as they are.
  EXPECT_EQ(f.Layout("a<sprite=4>b", 32.f, white).quads.size(), 2u);
  EXPECT_EQ(f.Layout("<sprite=x>", 32.f, white).quads.size(), 0u);
  EXPECT_EQ(f.Layout("a<sprite=4>b", 32.f, white).max.x, f.Layout("ab", 32.f, white).max.x);
  EXPECT_EQ(f.Layout("<3", 32.f, white).quads.size(), 2u);
}

// A character outside the atlas is drawn as '?' and named once, so a new text with one is noticed.
TEST(FontLayout, ACharacterOutsideTheAtlasIsAQuestionMarkNamedOnce) {
  const Font f;  // its own, so the once-only warning is not spent elsewhere
  ASSERT_TRUE(f.Valid()) << f.Error();
  const glm::vec4 white(1.f);
  vxtest::LogCatcher log;
  const TextLayout arrow = f.Layout("\xe2\x86\x92", 32.f, white);  // U+2192, a right arrow
  const TextLayout question = f.Layout("?", 32.f, white);
  ASSERT_EQ(arrow.quads.size(), 1u);
  EXPECT_EQ(arrow.quads[0].uv0, question.quads[0].uv0);
  f.Layout("a\xe2\x86\x92", 32.f, white);
  EXPECT_EQ(log.Count("U+2192"), 1);
  // Everything the atlas holds lays out without a word.
  std::string all;
  for (const uint32_t cp : Font::Codepoints()) {
    if (cp < 0x80) {
      all += static_cast<char>(cp);
    } else if (cp < 0x800) {
      all += static_cast<char>(0xC0 | (cp >> 6));
      all += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      all += static_cast<char>(0xE0 | (cp >> 12));
      all += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      all += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  f.Layout(all, 32.f, white);
  EXPECT_EQ(log.Count("font:"), 1);
}

TEST(FontLayout, MissingFontStillDrawsPictures) {
  RegisterTestPictures();
  const Font broken("/nonexistent/font.ttf");
  EXPECT_FALSE(broken.Valid());
  EXPECT_FALSE(broken.Error().empty());
  EXPECT_EQ(broken.Layout("ab<sprite=0>", 32.f, glm::vec4(1)).quads.size(), 1u);
}

// Each registered picture lands in its own region of the atlas, also when it comes after the
// font was made; the regions miss each other and the white block.
TEST(FontAtlas, PicturesRegisteredLaterReachTheAtlasAtTheNextRefresh) {
  Font f("/nonexistent/font.ttf");
  EXPECT_FALSE(f.Refresh()) << "nothing new since it was made";
  auto shade = [](uint8_t v) {
    return [v](int size) { return std::vector<uint8_t>(static_cast<size_t>(size) * size * 4, v); };
  };
  for (int i = 0; i < kInlinePictureCount; ++i)
    ASSERT_TRUE(RegisterInlinePicture(i, {shade(static_cast<uint8_t>(10 + i)), InlineTint::OwnColours}));
  EXPECT_FALSE(RegisterInlinePicture(kInlinePictureCount, {shade(1), InlineTint::OwnColours}));
  EXPECT_FALSE(RegisterInlinePicture(0, {}));
  EXPECT_TRUE(f.Refresh());
  EXPECT_FALSE(f.Refresh());
  const auto& atlas = f.AtlasRgba();
  auto at = [&](glm::vec2 uv) {
    const auto x = static_cast<size_t>(uv.x * Font::kAtlasSize), y = static_cast<size_t>(uv.y * Font::kAtlasSize);
    return atlas[(y * Font::kAtlasSize + x) * 4];
  };
  for (int i = 0; i < kInlinePictureCount; ++i) {
    SCOPED_TRACE(i);
    const Font::Region r = Font::PictureRegion(i);
    const glm::vec2 c = (r.uv0 + r.uv1) * 0.5f;
    EXPECT_EQ(at(c), 10 + i);
    EXPECT_EQ(at({r.uv0.x + 0.5f / Font::kAtlasSize, r.uv0.y - 0.5f / Font::kAtlasSize}), 10 + i) << "a corner";
    EXPECT_LE(r.uv1.x, 1.f);
    if (i > 0) {
      EXPECT_GE(r.uv0.x, Font::PictureRegion(i - 1).uv1.x);
    }
  }
  EXPECT_EQ(at(f.WhiteUv()), 255);
  RegisterTestPictures();
}

TEST(CanvasFit, ScalesByWidthAndCentresWhatIsLeft) {
  struct Case {
    int w, h;
    float scale, offX, offY;
  } cases[] = {
      {1080, 1920, 1.f, 0.f, 0.f},
      {540, 960, 0.5f, 0.f, 0.f},
      {1080, 2400, 1.f, 0.f, 240.f},          // taller phone: extra height above and below
      {1920, 1080, 0.5625f, 656.25f, 0.f},    // landscape: fitted by height
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    // The smaller ratio wins. At 1920x1080 that is 1080 / 1920 = 0.5625, so the canvas is 607.5
    // pixels wide and (1920 - 607.5) / 2 = 656.25 remain on each side.
    const CanvasFit f = FitCanvas(c.w, c.h);
    EXPECT_NEAR(f.scale, c.scale, 1e-5f);
    EXPECT_NEAR(f.offsetX, c.offX, 1e-3f);
    EXPECT_NEAR(f.offsetY, c.offY, 1e-3f);
    const glm::vec2 back = PixelToCanvas(f, CanvasToPixel(f, {123.f, 456.f}));
    EXPECT_NEAR(back.x, 123.f, 1e-3f);
    EXPECT_NEAR(back.y, 456.f, 1e-3f);
  }
}

TEST(CameraProjection, LeftHandedWorldKeepsPlusXOnTheRight) {
  Camera cam;  // at (0, 10, -11) looking down the road
  const glm::vec3 right = ProjectToPixel(cam, 100, 200, {3, 0, 10});
  const glm::vec3 left = ProjectToPixel(cam, 100, 200, {-3, 0, 10});
  const glm::vec3 far = ProjectToPixel(cam, 100, 200, {0, 0, 60});
  const glm::vec3 near = ProjectToPixel(cam, 100, 200, {0, 0, 5});
  // The view is 100 pixels wide, so x = 50 is its middle.
  EXPECT_GT(right.x, 50.f);
  EXPECT_LT(left.x, 50.f);
  EXPECT_GT(far.y, near.y);  // further along the road is higher on screen
  EXPECT_GT(far.z, near.z);  // and deeper
}

}  // namespace
}  // namespace vx
