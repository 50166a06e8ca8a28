// Renders small fixed scenes through EGL surfaceless and checks pixels where the scene says
// something must (or must not) be.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "platform/backends/offscreen/OffscreenContext.h"
#include "platform/render/scene/CharacterRig.h"

namespace vx {
namespace {

constexpr int kW = 108, kH = 192;  // a tenth of the canvas

struct Rgb {
  int r, g, b;
};

class OffscreenRender : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ctx_ = OffscreenContext::Create(kW, kH, {}, &why_);
  }
  static void TearDownTestSuite() { ctx_.reset(); }

  void SetUp() override {
    if (!ctx_) GTEST_SKIP() << "EGL surfaceless GL 3.3 unavailable: " << why_;
    ctx_->Resize(kW, kH);
  }

  // Renders and keeps the pixels; y counts from the bottom like GL and the canvas.
  void Draw(const RenderList& list) {
    ctx_->Render(list);
    ASSERT_TRUE(ctx_->ReadPixels(pixels_));
  }
  Rgb At(int x, int y) const {
    const int w = ctx_->Width(), h = ctx_->Height();
    const uint8_t* p = &pixels_[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
    return {p[0], p[1], p[2]};
  }
  Rgb AtProjected(const RenderList& list, glm::vec3 world) const {
    const glm::vec3 px = ProjectToPixel(list.camera, ctx_->Width(), ctx_->Height(), world);
    return At(static_cast<int>(px.x), static_cast<int>(px.y));
  }
  Rgb AtCanvas(float x, float y, int w, int h) const {
    const glm::vec2 p = CanvasToPixel(FitCanvas(w, h), {x, y});
    return At(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  static bool Reddish(Rgb c) { return c.r > 140 && c.r > c.g + 80 && c.r > c.b + 80; }
  static bool Near(Rgb a, Rgb b, int tol = 12) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
  }
  // Pixels in a rectangle differing from `bg` by more than the tolerance.
  int CountDifferent(int x0, int y0, int x1, int y1, Rgb bg) const {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, ctx_->Height()); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, ctx_->Width()); ++x) n += !Near(At(x, y), bg, 20);
    return n;
  }

  // A plain scene: flat grey ground, no fog, camera down the road.
  static RenderList Base() {
    RenderList l;
    l.lighting.fogStart = 1000.f;
    l.lighting.fogEnd = 2000.f;
    return l;
  }

  static inline std::unique_ptr<OffscreenContext> ctx_;
  static inline std::string why_;
  std::vector<uint8_t> pixels_;
  const Mesh cube_ = meshes::Box();
  const Mesh ground_ = meshes::Plane(200, 200);
  const Material red_{{0.95f, 0.1f, 0.1f, 1.f}};
  const Material blue_{{0.1f, 0.2f, 0.95f, 1.f}};
  const Material grey_{{0.5f, 0.5f, 0.5f, 1.f}};
};

TEST_F(OffscreenRender, ObjectsAppearWhereTheCameraProjectsThem) {
  // Off-centre positions catch a flipped axis or a wrong-handed projection.
  const glm::vec3 spots[] = {{4, 1, 14}, {-4, 1, 14}, {0, 1, 30}, {2.5f, 3, 6}};
  for (const glm::vec3& at : spots) {
    SCOPED_TRACE(testing::Message() << at.x << "," << at.y << "," << at.z);
    RenderList l = Base();
    l.Add(cube_, red_, glm::scale(glm::translate(glm::mat4(1.f), at), glm::vec3(2.f)));
    Draw(l);
    EXPECT_TRUE(Reddish(AtProjected(l, at)));
    // The same spot mirrored across the road is empty: x is not flipped.
    if (at.x != 0.f) {
      EXPECT_FALSE(Reddish(AtProjected(l, {-at.x, at.y, at.z})));
    }
  }
}

TEST_F(OffscreenRender, MaterialAndTintColoursSurviveLighting) {
  RenderList l = Base();
  l.Add(cube_, red_, glm::scale(glm::translate(glm::mat4(1.f), {-2, 1, 12}), glm::vec3(2.f)));
  l.Add(cube_, grey_, glm::scale(glm::translate(glm::mat4(1.f), {2, 1, 12}), glm::vec3(2.f)), {0.2f, 2.f, 0.2f, 1.f});
  Draw(l);
  const Rgb r = AtProjected(l, {-2, 1, 12});
  const Rgb g = AtProjected(l, {2, 1, 12});
  EXPECT_TRUE(Reddish(r)) << r.r << " " << r.g << " " << r.b;
  EXPECT_GT(g.g, g.r + 60) << g.r << " " << g.g << " " << g.b;  // tinted green
  EXPECT_GT(g.g, g.b + 60);
}

TEST_F(OffscreenRender, NearerObjectHidesFartherOneWhateverTheOrder) {
  for (bool nearFirst : {true, false}) {
    RenderList l = Base();
    const glm::mat4 nearM = glm::scale(glm::translate(glm::mat4(1.f), {0, 1, 8}), glm::vec3(1.5f));
    const glm::mat4 farM = glm::scale(glm::translate(glm::mat4(1.f), {0, 1, 20}), glm::vec3(6.f));
    if (nearFirst) l.Add(cube_, red_, nearM);
    l.Add(cube_, blue_, farM);
    if (!nearFirst) l.Add(cube_, red_, nearM);
    Draw(l);
    EXPECT_TRUE(Reddish(AtProjected(l, {0, 1, 8}))) << nearFirst;
  }
}

TEST_F(OffscreenRender, ManyInstancesOfOneMeshAndMaterialAreOneDraw) {
  RenderList l = Base();
  for (int i = 0; i < 500; ++i)
    l.Add(cube_, red_, glm::translate(glm::mat4(1.f), {static_cast<float>(i % 20) - 10.f, 0.5f, 5.f + static_cast<float>(i / 20)}));
  for (int i = 0; i < 10; ++i) l.Add(cube_, blue_, glm::translate(glm::mat4(1.f), {0.f, 3.f, 10.f + static_cast<float>(i)}));
  Draw(l);
  const FrameStats& s = ctx_->Stats();
  EXPECT_EQ(s.batches, 2);
  EXPECT_EQ(s.instances, 510u);
  EXPECT_EQ(s.drawCalls, 3);  // sky + two batches
  EXPECT_EQ(s.triangles, 510u * 12u + 1u);
}

TEST_F(OffscreenRender, BlobShadowDarkensTheGroundUnderIt) {
  RenderList l = Base();
  l.Add(ground_, grey_, glm::mat4(1.f));
  l.shadows.push_back({{0, 0, 10}, 2.f, 0.6f});
  Draw(l);
  const Rgb under = AtProjected(l, {0, 0, 10});
  const Rgb beside = AtProjected(l, {5, 0, 10});
  EXPECT_LT(under.r + under.g + under.b + 60, beside.r + beside.g + beside.b);
}

TEST_F(OffscreenRender, FogPullsDistantObjectsTowardsTheFogColour) {
  RenderList l;  // default fog
  l.lighting.fogColor = {1.f, 1.f, 1.f};
  l.lighting.fogStart = 10.f;
  l.lighting.fogEnd = 80.f;
  l.Add(cube_, red_, glm::scale(glm::translate(glm::mat4(1.f), {0, 1, 4}), glm::vec3(1.5f)));
  l.Add(cube_, red_, glm::scale(glm::translate(glm::mat4(1.f), {0, 4, 55}), glm::vec3(8.f)));
  Draw(l);
  const Rgb nearC = AtProjected(l, {0, 1, 4}), farC = AtProjected(l, {0, 4, 55});
  EXPECT_TRUE(Reddish(nearC));
  EXPECT_GT(farC.g, nearC.g + 60);  // washed out to white
}

TEST_F(OffscreenRender, LabelDrawsTextInItsBoxAndNothingWhenEmpty) {
  const glm::vec3 at{0, 2, 10};
  Draw(Base());
  const std::vector<uint8_t> without = pixels_;
  for (const char* text : {"+25", ""}) {
    RenderList l = Base();
    l.labels.push_back({text, at, 2.f, {0.f, 0.f, 0.f, 1.f}});
    Draw(l);
    const glm::vec3 px = ProjectToPixel(l.camera, kW, kH, at);
    const int x0 = static_cast<int>(px.x), y0 = static_cast<int>(px.y);
    // Changed pixels near the label's anchor, against the same scene without it.
    int changed = 0, changedFar = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const size_t i = (static_cast<size_t>(kH - 1 - y) * kW + x) * 4;
        const bool diff = std::abs(pixels_[i] - without[i]) + std::abs(pixels_[i + 1] - without[i + 1]) > 40;
        (std::abs(x - x0) < 25 && std::abs(y - y0) < 12 ? changed : changedFar) += diff;
      }
    if (*text) {
      EXPECT_GT(changed, 30) << "label pixels";
    } else {
      EXPECT_EQ(changed, 0);
    }
    EXPECT_EQ(changedFar, 0);
  }
}

TEST_F(OffscreenRender, UiPanelCoversItsScaledRectOnAnyScreenShape) {
  // Canvas rect (270, 480)-(810, 1440): the middle half of the screen.
  const UiRect rect{270, 480, 540, 960};
  for (glm::ivec2 size : {glm::ivec2(kW, kH), glm::ivec2(100, 240), glm::ivec2(160, 90)}) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    ctx_->Resize(size.x, size.y);
    RenderList l = Base();
    l.Panel(rect, {1.f, 0.f, 1.f, 1.f});
    Draw(l);
    const CanvasFit fit = FitCanvas(size.x, size.y);
    const glm::vec2 p0 = CanvasToPixel(fit, {rect.x, rect.y}), p1 = CanvasToPixel(fit, {rect.x + rect.w, rect.y + rect.h});
    const Rgb magenta{255, 0, 255};
    // Inside, one pixel in from each edge, and the centre.
    EXPECT_TRUE(Near(At(static_cast<int>(p0.x) + 1, static_cast<int>(p0.y) + 1), magenta));
    EXPECT_TRUE(Near(At(static_cast<int>(p1.x) - 2, static_cast<int>(p1.y) - 2), magenta));
    EXPECT_TRUE(Near(At(static_cast<int>((p0.x + p1.x) / 2), static_cast<int>((p0.y + p1.y) / 2)), magenta));
    // Outside, two pixels beyond each edge.
    EXPECT_FALSE(Near(At(static_cast<int>(p0.x) - 3, static_cast<int>(p0.y) + 2), magenta, 60));
    EXPECT_FALSE(Near(At(static_cast<int>(p1.x) + 2, static_cast<int>(p1.y) - 2), magenta, 60));
    EXPECT_FALSE(Near(At(static_cast<int>(p0.x) + 2, static_cast<int>(p1.y) + 2), magenta, 60));
  }
}

TEST_F(OffscreenRender, UiTextAndGemSpriteDrawInsideTheirRect) {
  ctx_->Resize(216, 384);  // a fifth of the canvas: big enough for glyphs
  RenderList l = Base();
  l.Panel({0, 0, 1080, 1920}, {1, 1, 1, 1});  // plain white backdrop
  l.Text({100, 1500, 880, 200}, "<sprite=0>", 150.f, {1, 1, 1, 1});
  l.Text({100, 300, 880, 200}, "SCORE", 120.f, {0, 0, 0, 1}, TextAlign::Left);
  PixelImage checker;  // white picture tinted green
  checker.width = checker.height = 4;
  checker.rgba.assign(4 * 4 * 4, 255);
  UiItem img;
  img.kind = UiItem::Kind::Image;
  img.rect = {100, 900, 300, 300};
  img.image = &checker;
  img.color = {0, 1, 0, 1};
  l.ui.push_back(img);
  Draw(l);
  EXPECT_TRUE(Near(AtCanvas(250, 1050, 216, 384), Rgb{0, 255, 0}));
  EXPECT_TRUE(Near(AtCanvas(450, 1050, 216, 384), Rgb{255, 255, 255}));
  const CanvasFit fit = FitCanvas(216, 384);
  auto count = [&](UiRect r, auto pred) {
    const glm::vec2 a = CanvasToPixel(fit, {r.x, r.y}), b = CanvasToPixel(fit, {r.x + r.w, r.y + r.h});
    int n = 0;
    for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
      for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x) n += pred(At(x, y));
    return n;
  };
  auto gemBlue = [](Rgb c) { return c.b > 150 && c.r < 120; };
  auto ink = [](Rgb c) { return c.r + c.g + c.b < 200; };
  EXPECT_GT(count({100, 1500, 880, 200}, gemBlue), 50);
  EXPECT_EQ(count({100, 300, 880, 200}, gemBlue), 0);
  // Left-aligned: the ink sits in the left part of the rect, none at the far right.
  EXPECT_GT(count({100, 300, 440, 200}, ink), 100);
  EXPECT_EQ(count({700, 300, 280, 200}, ink), 0);
}

TEST_F(OffscreenRender, ScreenshotIsAPngOfTheFramebuffer) {
  RenderList l = Base();
  l.Add(cube_, red_, glm::translate(glm::mat4(1.f), {0, 1, 10}));
  const std::string path = testing::TempDir() + "vexa_render_shot.png";
  ASSERT_TRUE(ctx_->RenderToPng(l, path));
  std::ifstream in(path, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  std::remove(path.c_str());
}

TEST(OffscreenRenderOptions, MultisampledTargetStillResolvesTheImage) {
  std::string why;
  RendererOptions o;
  o.msaaSamples = 4;
  auto ctx = OffscreenContext::Create(64, 64, o, &why);
  if (!ctx) GTEST_SKIP() << "EGL surfaceless GL 3.3 unavailable: " << why;
  RenderList l;
  const Mesh cube = meshes::Box();
  const Material red({0.95f, 0.1f, 0.1f, 1.f});
  l.Add(cube, red, glm::scale(glm::translate(glm::mat4(1.f), {0, 1, 10}), glm::vec3(3.f)));
  ctx->Render(l);
  std::vector<uint8_t> px;
  ASSERT_TRUE(ctx->ReadPixels(px));
  const glm::vec3 p = ProjectToPixel(l.camera, 64, 64, {0, 1, 10});
  const uint8_t* c = &px[(static_cast<size_t>(63 - static_cast<int>(p.y)) * 64 + static_cast<int>(p.x)) * 4];
  EXPECT_GT(c[0], c[1] + 80);
}

}  // namespace
}  // namespace vx
