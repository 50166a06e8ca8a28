// The 3D pass at a render scale: drawn smaller, stretched over the frame, with the UI and the
// labels on top drawn afterwards at the frame's own resolution.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/backends/offscreen/OffscreenContext.h"

namespace vx {
namespace {

TEST(RenderScale, ChosenByPixelCount) {
  struct Case {
    int w, h;
    float scale;
  };
  const Case cases[] = {
      {540, 960, 1.f},    {720, 1280, 1.f},   {1000, 1250, 1.f},  // up to 1.25 million pixels: full
      {1080, 1920, 0.75f}, {1080, 2340, 0.7f}, {1081, 2402, 0.65f},  // a 412x915 page at 2.625
      {1440, 3200, 0.5f}, {8192, 8192, 0.5f},                        // never under a half
      {0, 0, 1.f},        {-5, 100, 1.f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(RenderScaleFor(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

TEST(RenderScale, SettingTextIsAutoOrAScaleInRange) {
  EXPECT_EQ(ParseRenderScale("auto"), kAutoRenderScale);
  EXPECT_EQ(ParseRenderScale("1"), 1.f);
  EXPECT_EQ(ParseRenderScale("0.75"), 0.75f);
  EXPECT_EQ(ParseRenderScale("0.25"), 0.25f);
  EXPECT_EQ(ParseRenderScale(".5"), 0.5f);
  EXPECT_EQ(ParseRenderScale("1.000"), 1.f);
  for (const char* bad : {"", "0", "0.2", "1.01", "-1", "nan", "inf", "0.75x", " 0.5", "Auto", "3/4", "0x1p-1", "5e-1", ".", "0..5", "1.000000000001"})
    EXPECT_FALSE(ParseRenderScale(bad)) << "'" << bad << "'";
}

class ScaledRender : public testing::Test {
 protected:
  static constexpr int kW = 216, kH = 384;

  void SetUp() override {
    RendererOptions o;
    o.flushTriangles = 0;
    ctx_ = OffscreenContext::Create(kW, kH, o, &why_);
    if (!ctx_) GTEST_SKIP() << "EGL surfaceless GL 3.3 unavailable: " << why_;
  }

  std::vector<uint8_t> Draw(const RenderList& l, float scale) {
    ctx_->GetRenderer().SetRenderScale(scale);
    ctx_->Render(l);
    std::vector<uint8_t> px;
    EXPECT_TRUE(ctx_->ReadPixels(px));
    return px;
  }
  static const uint8_t* At(const std::vector<uint8_t>& px, int x, int y) {
    return &px[(static_cast<size_t>(kH - 1 - y) * kW + x) * 4];
  }
  // Largest difference of any channel over pixels within `band` of the rect's edges.
  static int EdgeDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, glm::vec2 p0, glm::vec2 p1, int band) {
    int worst = 0;
    for (int y = static_cast<int>(p0.y) - band; y <= static_cast<int>(p1.y) + band; ++y)
      for (int x = static_cast<int>(p0.x) - band; x <= static_cast<int>(p1.x) + band; ++x) {
        const bool nearEdge = std::abs(x - p0.x) <= band || std::abs(x - p1.x) <= band || std::abs(y - p0.y) <= band ||
                              std::abs(y - p1.y) <= band;
        if (!nearEdge || x < 0 || y < 0 || x >= kW || y >= kH) continue;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(At(a, x, y)[c] - At(b, x, y)[c]));
      }
    return worst;
  }

  // A red box on grey ground, no fog.
  RenderList Scene() const {
    RenderList l;
    l.lighting.fogStart = 1000.f;
    l.lighting.fogEnd = 2000.f;
    l.Add(ground_, grey_, glm::mat4(1.f));
    l.Add(cube_, red_, glm::scale(glm::translate(glm::mat4(1.f), box_), glm::vec3(2.f)));
    return l;
  }

  std::unique_ptr<OffscreenContext> ctx_;
  std::string why_;
  const Mesh cube_ = meshes::Box();
  const Mesh ground_ = meshes::Plane(200, 200);
  const Material red_{{0.95f, 0.1f, 0.1f, 1.f}};
  const Material grey_{{0.5f, 0.5f, 0.5f, 1.f}};
  const glm::vec3 box_{3.f, 1.f, 14.f};
};

TEST_F(ScaledRender, TheSmallerPassFillsTheWholeFrameWhereTheCameraSeesIt) {
  const RenderList l = Scene();
  const auto half = Draw(l, 0.5f);
  EXPECT_EQ(ctx_->Stats().sceneWidth, kW / 2);
  EXPECT_EQ(ctx_->Stats().sceneHeight, kH / 2);
  const auto full = Draw(l, 1.f);
  EXPECT_EQ(ctx_->Stats().sceneWidth, kW);
  const glm::vec3 p = ProjectToPixel(l.camera, kW, kH, box_);
  const uint8_t* box = At(half, static_cast<int>(p.x), static_cast<int>(p.y));
  EXPECT_GT(box[0], box[1] + 80) << "the box where the full frame has it";
  const uint8_t* mirrored = At(half, kW - 1 - static_cast<int>(p.x), static_cast<int>(p.y));
  EXPECT_LT(mirrored[0], mirrored[1] + 40);
  // Every corner is drawn: the pass is stretched, not left in a corner of the frame.
  for (glm::ivec2 c : {glm::ivec2(1, 1), glm::ivec2(kW - 2, 1), glm::ivec2(1, kH - 2), glm::ivec2(kW - 2, kH - 2)})
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(At(half, c.x, c.y)[ch], At(full, c.x, c.y)[ch], 12) << c.x << "," << c.y;
}

TEST_F(ScaledRender, ScreensAndLabelsOnTopStaySharp) {
  RenderList l = Scene();
  // A panel whose edges fall between the scaled pass's pixels, and a label on top of everything.
  const UiRect rect{333, 777, 415, 301};
  l.Panel(rect, {1.f, 0.f, 1.f, 1.f}, 40.f);
  TextLabel3D label{"+25", {-2.f, 2.f, 10.f}, 2.f, {0.f, 0.f, 0.f, 1.f}};
  label.depthTest = false;
  l.labels.push_back(label);
  const auto full = Draw(l, 1.f);
  const auto half = Draw(l, 0.5f);
  const CanvasFit fit = FitCanvas(kW, kH);
  EXPECT_LE(EdgeDifference(full, half, CanvasToPixel(fit, {rect.x, rect.y}),
                           CanvasToPixel(fit, {rect.x + rect.w, rect.y + rect.h}), 1),
            2);
  // The label's letters, pixel for pixel, where the world behind them is flat grey.
  const glm::vec3 at = ProjectToPixel(l.camera, kW, kH, label.position);
  int inked = 0, worst = 0;
  for (int y = static_cast<int>(at.y) - 10; y < static_cast<int>(at.y) + 10; ++y)
    for (int x = static_cast<int>(at.x) - 20; x < static_cast<int>(at.x) + 20; ++x) {
      inked += At(full, x, y)[0] < 60;
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(At(full, x, y)[c] - At(half, x, y)[c]));
    }
  EXPECT_GT(inked, 20);
  EXPECT_LE(worst, 4);
}

TEST_F(ScaledRender, ChangingTheScaleLeavesNothingOfTheLastFrame) {
  const RenderList l = Scene();
  const auto first = Draw(l, 1.f);
  Draw(l, 0.5f);
  const auto threeQuarters = Draw(l, 0.75f);
  EXPECT_TRUE(Draw(l, 1.f) == first);
  // The same frame from a renderer that never drew at another scale.
  RendererOptions o;
  o.flushTriangles = 0;
  o.renderScale = 0.75f;
  auto fresh = OffscreenContext::Create(kW, kH, o, &why_);
  ASSERT_TRUE(fresh) << why_;
  fresh->Render(l);
  std::vector<uint8_t> expected;
  ASSERT_TRUE(fresh->ReadPixels(expected));
  EXPECT_TRUE(threeQuarters == expected);
  fresh.reset();
  ASSERT_TRUE(ctx_->MakeCurrent());
  EXPECT_EQ(ctx_->Stats().sceneHeight, kH);
  // Out of range or broken settings draw at full resolution or the smallest scale, never nothing.
  EXPECT_TRUE(Draw(l, -3.f) == first);
  EXPECT_TRUE(Draw(l, std::nanf("")) == first);
  Draw(l, 0.01f);
  EXPECT_EQ(ctx_->Stats().sceneWidth, static_cast<int>(std::lround(kW * kMinRenderScale)));
}

TEST_F(ScaledRender, AModelViewOnAScreenDrawsOverTheScaledWorld) {
  static const Mesh cube = meshes::Box();
  RenderList l = Scene();
  const UiRect rect{270.f, 700.f, 540.f, 540.f};
  l.Panel(rect, {0.1f, 0.2f, 0.9f, 1.f});
  UiOverlay ov;
  ov.beforeUi = l.ui.size();
  ov.rect = rect;
  ov.camera.position = {5000.f, 50.f, -3.f};
  ov.camera.target = {5000.f, 50.f, 0.f};
  ov.instances.push_back({&cube, &red_, glm::translate(glm::mat4(1.f), {5000.f, 50.f, 0.f}), glm::vec4(1.f), false});
  l.overlays.push_back(std::move(ov));
  const auto px = Draw(l, 0.5f);
  const glm::vec2 mid = CanvasToPixel(FitCanvas(kW, kH), {540.f, 970.f});
  const uint8_t* c = At(px, static_cast<int>(mid.x), static_cast<int>(mid.y));
  EXPECT_GT(c[0], c[1] + 80) << "the model in its rect";
}

TEST_F(ScaledRender, AutomaticScaleFollowsTheFrameSizeOnAGpu) {
  RendererOptions o;
  o.renderScale = kAutoRenderScale;
  o.software = 0;
  o.msaaSamples = 4;  // a scaled pass goes without samples; the frame must still come out whole
  ctx_.reset();  // first: a context going away leaves none current
  ctx_ = OffscreenContext::Create(540, 960, o, &why_);
  ASSERT_TRUE(ctx_) << why_;
  const RenderList l = Scene();
  ctx_->Render(l);
  EXPECT_EQ(ctx_->Stats().sceneHeight, 960);
  ctx_->Resize(1080, 1920);
  ctx_->Render(l);
  EXPECT_EQ(ctx_->Stats().sceneWidth, 810);
  EXPECT_EQ(ctx_->Stats().sceneHeight, 1440);
  std::vector<uint8_t> px;
  ASSERT_TRUE(ctx_->ReadPixels(px));
  ASSERT_EQ(px.size(), 1080u * 1920u * 4u);
  const glm::vec3 p = ProjectToPixel(l.camera, 1080, 1920, box_);
  const uint8_t* c = &px[(static_cast<size_t>(1919 - static_cast<int>(p.y)) * 1080 + static_cast<int>(p.x)) * 4];
  EXPECT_GT(c[0], c[1] + 80);
}

TEST_F(ScaledRender, ASoftwareRasteriserKeepsTheAutomaticScaleAtOne) {
  // There the stretch costs what the smaller pass saves: full resolution is as fast and sharper.
  // A scale asked for is still taken.
  for (const auto& [scale, height] : {std::pair{kAutoRenderScale, 1920}, std::pair{0.5f, 960}}) {
    RendererOptions o;
    o.renderScale = scale;
    o.software = 1;
    ctx_.reset();
    ctx_ = OffscreenContext::Create(1080, 1920, o, &why_);
    ASSERT_TRUE(ctx_) << why_;
    ctx_->Render(Scene());
    EXPECT_EQ(ctx_->Stats().sceneHeight, height) << "scale " << scale;
  }
}

}  // namespace
}  // namespace vx
