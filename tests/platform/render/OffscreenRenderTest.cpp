// Renders small fixed scenes through EGL surfaceless and checks pixels where the scene says
// something must (or must not) be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>

#include "platform/backends/offscreen/OffscreenContext.h"
#include "platform/render/scene/CharacterRig.h"
#include "platform/render/scene/InlinePictures.h"

namespace vx {
namespace {

// On this size one pixel spans 10 canvas units, so canvas point (540, 970) lands on pixel (54,
// 97).
constexpr int kW = 108, kH = 192;  // a tenth of the canvas

struct Rgb {
  int r, g, b;
};

// Holds one GL context for the whole suite, while gtest builds a fresh fixture, with its meshes
// and pixels, for each test. A test fills a RenderList, calls Draw, then probes the copied pixels
// through At and the helpers built on it. Those helpers read the last frame drawn, so Draw has to
// come first.
class OffscreenRender : public testing::Test {
 protected:
  // Runs once before the first test. If no context can be made, ctx_ stays null and why_ holds the
  // reason, which SetUp reports when it skips.
  static void SetUpTestSuite() {
    RendererOptions options;
    options.flushTriangles = 0;  // one draw per batch, so draw counts are exact
    ctx_ = OffscreenContext::Create(kW, kH, options, &why_);
  }
  // Destroys the context when the suite ends instead of leaving it to the destruction of static
  // objects at exit.
  static void TearDownTestSuite() { ctx_.reset(); }

  void SetUp() override {
    // Skipping here keeps the test body from running, which is why the bodies use ctx_ without
    // checking it.
    if (!ctx_) GTEST_SKIP() << "EGL surfaceless GL 3.3 unavailable: " << why_;
    // Some tests resize the shared context. Restoring the size here keeps their order from
    // mattering.
    ctx_->Resize(kW, kH);
  }

  // Renders and keeps the pixels; y counts from the bottom like GL and the canvas.
  void Draw(const RenderList& list) {
    ctx_->Render(list);
    // ASSERT_TRUE needs a function returning void, so the result is handed over in pixels_ and not
    // returned.
    ASSERT_TRUE(ctx_->ReadPixels(pixels_));
  }
  // The buffer keeps its top row first, so y is flipped: at 108x192, y = 0 reads row 191, which
  // starts at byte 191 * 108 * 4 = 82512. Both coordinates must lie inside the frame, since
  // nothing here clamps them. Alpha is dropped.
  Rgb At(int x, int y) const {
    const int w = ctx_->Width(), h = ctx_->Height();
    const uint8_t* p = &pixels_[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
    return {p[0], p[1], p[2]};
  }
  // Projects with the list's own camera, so the list passed must be the one just drawn. Depth is
  // ignored: the result is whatever covers that pixel, which may be something in front of the
  // point.
  Rgb AtProjected(const RenderList& list, glm::vec3 world) const {
    const glm::vec3 px = ProjectToPixel(list.camera, ctx_->Width(), ctx_->Height(), world);
    return At(static_cast<int>(px.x), static_cast<int>(px.y));
  }
  // Takes w and h only to fit the canvas; At still indexes by the context's current size, so the
  // two must agree.
  Rgb AtCanvas(float x, float y, int w, int h) const {
    const glm::vec2 p = CanvasToPixel(FitCanvas(w, h), {x, y});
    return At(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  // Compares channels with each other because lighting changes the brightness. (200, 110, 40)
  // passes, since 200 > 110 + 80; (200, 120, 40) does not, since 200 is not above 200.
  static bool Reddish(Rgb c) { return c.r > 140 && c.r > c.g + 80 && c.r > c.b + 80; }
  // The tolerance applies to each channel separately and includes its limit: with 12, a difference
  // of 12 still matches and 13 does not.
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
    // Fog from 1000 onwards stays clear of the objects these tests look at, so a probed colour
    // depends on material and light alone.
    RenderList l;
    l.lighting.fogStart = 1000.f;
    l.lighting.fogEnd = 2000.f;
    return l;
  }

  static inline std::unique_ptr<OffscreenContext> ctx_;
  static inline std::string why_;
  std::vector<uint8_t> pixels_;
  // Render lists refer to meshes and materials instead of owning them, so these are members that
  // outlive the lists built in a test.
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
    // The matrix is translation times scale: the cube first grows about its own centre and then
    // moves, so its centre stays at the point probed below.
    l.Add(cube_, red_, glm::scale(glm::translate(glm::mat4(1.f), at), glm::vec3(2.f)));
    Draw(l);
    EXPECT_TRUE(Reddish(AtProjected(l, at)));
    // The same spot mirrored across the road is empty: x is not flipped.
    if (at.x != 0.f) {
      // At x = 0 the mirrored point is the spot itself, so that case has to be left out.
      EXPECT_FALSE(Reddish(AtProjected(l, {-at.x, at.y, at.z})));
    }
  }
}

TEST_F(OffscreenRender, MaterialAndTintColoursSurviveLighting) {
  RenderList l = Base();
  l.Add(cube_, red_, glm::scale(glm::translate(glm::mat4(1.f), {-2, 1, 12}), glm::vec3(2.f)));
  // Grey 0.5 multiplied by this tint is (0.1, 1, 0.1). A tint above 1 can therefore brighten a
  // channel, and green must lead clearly after lighting.
  l.Add(cube_, grey_, glm::scale(glm::translate(glm::mat4(1.f), {2, 1, 12}), glm::vec3(2.f)), {0.2f, 2.f, 0.2f, 1.f});
  Draw(l);
  const Rgb r = AtProjected(l, {-2, 1, 12});
  const Rgb g = AtProjected(l, {2, 1, 12});
  EXPECT_TRUE(Reddish(r)) << r.r << " " << r.g << " " << r.b;
  EXPECT_GT(g.g, g.r + 60) << g.r << " " << g.g << " " << g.b;  // tinted green
  EXPECT_GT(g.g, g.b + 60);
}

TEST_F(OffscreenRender, NearerObjectHidesFartherOneWhateverTheOrder) {
  // The flag only moves the red cube's Add before or after the blue one's; the scene is otherwise
  // identical.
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
  // All inside the view, so none is culled.
  for (int i = 0; i < 500; ++i)
    l.Add(cube_, red_, glm::translate(glm::mat4(1.f), {static_cast<float>(i % 20) * 0.25f - 2.5f, 0.5f, 12.f + static_cast<float>(i / 20) * 0.5f}));
  // The blue cubes share the mesh but not the material, so they need a batch of their own.
  for (int i = 0; i < 10; ++i) l.Add(cube_, blue_, glm::translate(glm::mat4(1.f), {0.f, 3.f, 10.f + static_cast<float>(i)}));
  Draw(l);
  const FrameStats& s = ctx_->Stats();
  EXPECT_EQ(s.batches, 2);
  EXPECT_EQ(s.instances, 510u);
  EXPECT_EQ(s.drawCalls, 3);  // sky + two batches
  // Each cube has 12 triangles and the sky is a single one: 510 * 12 + 1 = 6121.
  EXPECT_EQ(s.triangles, 510u * 12u + 1u);
}

TEST_F(OffscreenRender, ExactTwinsOfOpaqueInstancesAreDrawnOnce) {
  const glm::mat4 at = glm::scale(glm::translate(glm::mat4(1.f), {0, 1, 12}), glm::vec3(2.f));
  const glm::mat4 beside = glm::translate(at, {1.5f, 0.f, 0.f});
  const Material glass{{0.2f, 0.9f, 0.3f, 0.5f}};
  RenderList once = Base();
  once.Add(cube_, red_, at);
  once.Add(cube_, red_, beside, {0.5f, 1.f, 1.f, 1.f});
  once.Add(cube_, glass, glm::translate(at, {-1.5f, 0.f, 0.f}));
  Draw(once);
  const std::vector<uint8_t> single = pixels_;
  RenderList twice = Base();
  for (int i = 0; i < 3; ++i) twice.Add(cube_, red_, at);
  twice.Add(cube_, red_, beside, {0.5f, 1.f, 1.f, 1.f});  // another tint: not a twin of the first
  for (int i = 0; i < 2; ++i) twice.Add(cube_, glass, glm::translate(at, {-1.5f, 0.f, 0.f}));
  Draw(twice);
  // The blended twins both count: each mixes in once more.
  EXPECT_EQ(ctx_->Stats().instances, 4u);
  const Rgb opaque = AtProjected(twice, {0, 1, 12});
  EXPECT_TRUE(Reddish(opaque));
  int differing = 0;
  for (size_t i = 0; i < single.size(); ++i) differing += single[i] != pixels_[i];
  EXPECT_GT(differing, 0) << "the doubled glass is greener";
  twice.instances.pop_back();  // without the glass twin the picture is the single one again
  Draw(twice);
  EXPECT_EQ(ctx_->Stats().instances, 3u);
  EXPECT_TRUE(pixels_ == single);
}

TEST_F(OffscreenRender, InstancesOutsideTheViewAreNotDrawn) {
  RenderList l = Base();
  for (int i = 0; i < 10; ++i) {
    const float k = static_cast<float>(i);
    l.Add(cube_, red_, glm::translate(glm::mat4(1.f), {k * 0.3f - 1.5f, 0.5f, 14.f}));  // in view
    l.Add(cube_, red_, glm::translate(glm::mat4(1.f), {0.f, 0.5f, -30.f - k}));          // behind the camera
    l.Add(cube_, red_, glm::translate(glm::mat4(1.f), {-200.f, 0.5f, 20.f + k}));        // far to the left
    l.Add(cube_, red_, glm::translate(glm::mat4(1.f), {0.f, 0.5f, 400.f + k}));          // past the far plane
  }
  // Its centre is behind the camera, yet it reaches into the view: it must stay.
  Material flatGrey = grey_;
  // Without lighting the floor shows its plain grey, 0.5 * 255 = 127.5, which the check below
  // expects as 128 within 4.
  flatGrey.unlit = true;
  l.Add(ground_, flatGrey, glm::translate(glm::mat4(1.f), {0.f, 0.f, -60.f}));
  Draw(l);
  // Of the 40 cubes only the 10 in view count, and the ground makes 11. Culling the ground by its
  // centre would give 10.
  EXPECT_EQ(ctx_->Stats().instances, 11u);
  // Two pixels above the bottom edge the view meets the ground close to the camera, so this shows
  // whether the big plane was really drawn.
  const Rgb floor = At(kW / 2, 2);
  EXPECT_TRUE(Near(floor, {128, 128, 128}, 4)) << floor.r << " " << floor.g << " " << floor.b;
}

TEST_F(OffscreenRender, BrokenTransformsDoNotSpoilTheRest) {
  RenderList l = Base();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  glm::mat4 broken(1.f);
  // In glm the fourth column holds the translation, so this cube has no usable position while the
  // rest of its matrix stays valid.
  broken[3] = glm::vec4(nan, nan, nan, 1.f);
  // Broken and valid cubes alternate and share mesh and material, so each valid one has broken
  // neighbours in its batch. NaN compares false with everything, which can upset a bounds test or
  // the ordering a depth sort relies on.
  for (int i = 0; i < 40; ++i) {
    l.Add(cube_, red_, broken);
    l.Add(cube_, red_, glm::scale(glm::translate(glm::mat4(1.f), {0, 1, 12.f + static_cast<float>(i)}), glm::vec3(1.5f)));
  }
  Draw(l);
  EXPECT_TRUE(Reddish(AtProjected(l, {0, 1, 12})));
}

TEST_F(OffscreenRender, SkyFillsOnlyWhatNothingCovers) {
  RenderList l = Base();
  l.camera.position = {0, 2, 0};
  l.camera.target = {0, 2, 10};  // looking level: the horizon runs through the middle
  l.lighting.skyTop = {0.f, 0.f, 1.f};
  l.lighting.skyHorizon = {1.f, 1.f, 1.f};
  l.Add(cube_, red_, glm::scale(glm::translate(glm::mat4(1.f), {0, 2, 10}), glm::vec3(1.f)));
  Draw(l);
  // The middle probe sits a quarter of the way across, at pixel (27, 96), so it reads the horizon
  // and misses the cube in the centre of the view.
  const Rgb top = At(kW / 2, kH - 2), middle = At(kW / 4, kH / 2);
  EXPECT_LT(top.r, middle.r - 60) << "top of the sky is bluer than the horizon";
  EXPECT_GT(middle.r, 200);
  EXPECT_TRUE(Reddish(AtProjected(l, {0, 2, 10})));
}

TEST_F(OffscreenRender, SkyGradientFollowsTheViewWhereverTheHorizonIs) {
  struct Case {
    const char* name;
    // The rolled case's up vector has unit length, 0.36 + 0.64 = 1, and leans about 37 degrees
    // from the vertical. A gradient that simply followed screen height would fail there.
    glm::vec3 target, up;
  } cases[] = {
      {"level", {0, 2, 10}, {0, 1, 0}},
      {"steeply down", {0, -8, 4}, {0, 1, 0}},
      {"up", {0, 12, 10}, {0, 1, 0}},
      {"rolled", {0, 3, 10}, {0.6f, 0.8f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderList l = Base();
    l.camera.position = {0, 2, 0};
    l.camera.target = c.target;
    l.camera.up = c.up;
    l.lighting.skyTop = {0.f, 0.1f, 0.9f};
    l.lighting.skyHorizon = {1.f, 0.9f, 0.8f};
    Draw(l);
    // Maps screen positions back into the world, and is rebuilt for each case because the camera
    // differs. The cast matters: 108 / 192 in integers is 0, not 0.5625.
    const glm::mat4 inv = glm::inverse(l.camera.Projection(static_cast<float>(kW) / kH) * l.camera.View());
    for (int y = 1; y < kH; y += 10)
      for (int x = 1; x < kW; x += 10) {
        // The half pixel aims at the pixel's centre: x = 1 gives 1.5 / 108 * 2 - 1, about -0.972.
        // GL's y and At's y both grow upwards, so no flip is needed.
        const glm::vec2 ndc((x + 0.5f) / kW * 2.f - 1.f, (y + 0.5f) / kH * 2.f - 1.f);
        // Unprojects the same pixel on the near plane (-1) and the far plane (1). The difference
        // of the two points is the viewing direction, free of the camera's position.
        const glm::vec4 a = inv * glm::vec4(ndc, -1.f, 1.f), b = inv * glm::vec4(ndc, 1.f, 1.f);
        // Each point must be divided by its own w before subtracting, because the inverse
        // projection leaves them in homogeneous coordinates.
        const glm::vec3 dir = glm::normalize(glm::vec3(b) / b.w - glm::vec3(a) / a.w);
        // The blend depends on the direction's height alone. A dir.y of 0.2 gives sqrt(0.44),
        // about 0.66; from about 0.455 upwards it is fully skyTop, and level or downward views are
        // fully skyHorizon.
        const float t = std::sqrt(std::clamp(dir.y * 2.2f, 0.f, 1.f));
        const glm::vec3 want = glm::mix(l.lighting.skyHorizon, l.lighting.skyTop, t) * 255.f;
        const Rgb got = At(x, y);
        // Adding 0.5 before the cast rounds to the nearest level, and the tolerance of 3 absorbs
        // small differences in precision. ASSERT stops at the first wrong pixel instead of
        // reporting up to 220 for each case.
        ASSERT_TRUE(Near(got, {static_cast<int>(want.x + 0.5f), static_cast<int>(want.y + 0.5f), static_cast<int>(want.z + 0.5f)}, 3))
            << "pixel " << x << "," << y << " got " << got.r << " " << got.g << " " << got.b;
      }
  }
}

TEST_F(OffscreenRender, BlendedInstancesMixWithWhatIsBehindThem) {
  RenderList l = Base();
  // With both ends of the gradient equal, the background has one known colour wherever it is
  // probed.
  l.lighting.skyTop = l.lighting.skyHorizon = {0.f, 1.f, 0.f};  // plain green sky
  // At alpha 0.5, half of each layer remains: over the cube red is 0.5 + 0.5 * 0.1 = 0.55, about
  // 140, and blue 0.5 * 0.95, about 121. Over the sky, red and green are each about 127. The
  // limits below leave room under these values.
  Material unlitGlass{{1.f, 0.f, 0.f, 0.5f}};
  unlitGlass.unlit = true;
  Material unlitBlue = blue_;
  unlitBlue.unlit = true;
  // A wide blended pane in front of a blue cube, with sky beside the cube.
  l.Add(cube_, unlitBlue, glm::scale(glm::translate(glm::mat4(1.f), {0, 2, 20}), glm::vec3(2.f)));
  l.Add(cube_, unlitGlass, glm::scale(glm::translate(glm::mat4(1.f), {0, 2, 12}), glm::vec3(12.f, 8.f, 0.1f)));
  Draw(l);
  const Rgb overCube = AtProjected(l, {0, 2, 20});
  EXPECT_GT(overCube.r, 90);
  EXPECT_GT(overCube.b, 70) << "the cube shows through";
  // The point is well to the side of the cube, but the line of sight to it still passes through
  // the pane at z = 12.
  const Rgb overSky = AtProjected(l, {4, 4, 20});
  EXPECT_GT(overSky.r, 90);
  EXPECT_GT(overSky.g, 90) << "the sky shows through, so it was drawn first";
}

TEST_F(OffscreenRender, FogChangesAcrossOneBigFace) {
  // Two triangles from right under the camera to far past the fog: near ground keeps its
  // colour, far ground is fog, the middle is between. Fog at the corners alone would make it all fog.
  RenderList l = Base();
  l.lighting.fogColor = {1.f, 1.f, 1.f};
  l.lighting.fogStart = 15.f;
  l.lighting.fogEnd = 60.f;
  Material dark{{0.1f, 0.1f, 0.1f, 1.f}};
  dark.unlit = true;
  const Mesh big = meshes::Plane(300.f, 300.f);
  l.Add(big, dark, glm::mat4(1.f));
  Draw(l);
  // From the default camera at (0, 10, -11) these points are about 15, 37 and 131 away, so they
  // fall just short of the fog's start, inside its range and past its end.
  const Rgb nearC = AtProjected(l, {0, 0, 0}), midC = AtProjected(l, {0, 0, 25}), farC = AtProjected(l, {0, 0, 120});
  // The unlit colour is 0.1 * 255, about 25, so staying below 40 leaves little room for fog.
  EXPECT_LT(nearC.r, 40);
  EXPECT_GT(midC.r, nearC.r + 30);
  EXPECT_LT(midC.r, farC.r - 30);
  EXPECT_GT(farC.r, 240);
}

TEST_F(OffscreenRender, TwoSidedFacesAreLitFromTheSideSeen) {
  // A roof above the camera, seen from below: one-sided it is culled; two-sided its underside
  // gets the light of a downward face (no sun, dimmer sky light), not that of its top.
  RenderList l = Base();
  l.camera.position = {0, 1, 0};
  l.camera.target = {0, 6, 10};
  l.lighting.skyTop = l.lighting.skyHorizon = {0.f, 1.f, 0.f};
  Material roof{{1.f, 1.f, 1.f, 1.f}};
  const Mesh plane = meshes::Plane(40.f, 40.f);
  const glm::vec3 spot{0, 6, 12};
  l.Add(plane, roof, glm::translate(glm::mat4(1.f), {0, 6, 12}));
  Draw(l);
  EXPECT_TRUE(Near(AtProjected(l, spot), {0, 255, 0})) << "one-sided: the sky shows";
  // Changes the material after Add and draws the same list again. This works only because the list
  // refers to the material and does not copy it.
  roof.doubleSided = true;
  Draw(l);
  const Rgb under = AtProjected(l, spot);
  // The roof is white, so the light is the colour: sky light dimmed to 0.6 of the ambient value,
  // with nothing from the sun. Truncating to int costs less than one level, well within the
  // tolerance of 6.
  const glm::vec3 expected = l.lighting.ambient * 0.6f * 255.f;
  EXPECT_TRUE(Near(under, {static_cast<int>(expected.x), static_cast<int>(expected.y), static_cast<int>(expected.z)}, 6))
      << under.r << " " << under.g << " " << under.b;
}

TEST_F(OffscreenRender, FarBevelledBoxesDrawAsPlainBoxesInTheirColour) {
  // Thin bevels, a hundredth of the box, so the box itself stays big on this small screen.
  const Mesh bevelled = meshes::BevelBox({1.f, 1.f, 1.f}, 0.01f, {0.9f, 0.1f, 0.1f, 1.f});
  const Mesh ball = meshes::Icosphere(0.5f, 1);
  const Material white{{1.f, 1.f, 1.f, 1.f}};
  struct Case {
    const Mesh* mesh;
    float z, scale;
    size_t triangles;
  } cases[] = {
      {&bevelled, 2.5f, 1.f, bevelled.TriangleCount()},  // bevels about a pixel wide: kept
      {&bevelled, 120.f, 10.f, 12},                      // a sixth of a pixel: plain box
      {&ball, 120.f, 10.f, ball.TriangleCount()},        // not a box: never replaced
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mesh->TriangleCount() << " at z " << c.z);
    RenderList l = Base();
    l.camera.position = {0, 1, 0};
    l.camera.target = {0, 1, 10};
    // Scale enlarges the bevel along with the box. Seen from z = 0 it measures 0.01 / 2.5 = 0.004
    // in the first case and 0.1 / 120, about 0.0008, in the second, which is roughly five times
    // smaller on screen.
    l.Add(*c.mesh, white, glm::scale(glm::translate(glm::mat4(1.f), {0, 1, c.z}), glm::vec3(c.scale)));
    Draw(l);
    EXPECT_EQ(ctx_->Stats().triangles, c.triangles + 1);  // and the sky
    // The material is white, so the red comes from the mesh itself. The plain box that replaces
    // the far one has to carry that colour over. The ball has no such colour and is checked by its
    // triangle count alone.
    if (c.mesh == &bevelled) {
      EXPECT_TRUE(Reddish(AtProjected(l, {0, 1, c.z})));
    }
  }
}

TEST_F(OffscreenRender, BlobShadowDarkensTheGroundUnderIt) {
  RenderList l = Base();
  l.Add(ground_, grey_, glm::mat4(1.f));
  l.shadows.push_back({{0, 0, 10}, 2.f, 0.6f});
  Draw(l);
  const Rgb under = AtProjected(l, {0, 0, 10});
  const Rgb beside = AtProjected(l, {5, 0, 10});
  // Sums the three channels of two points at the same depth in the same frame, so the check needs
  // no absolute ground colour: the shaded one must be more than 60 of 765 darker.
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
  // Green is the telling channel: red is already near the fog's 1, while green must climb from the
  // material's 0.1.
  EXPECT_GT(farC.g, nearC.g + 60);  // washed out to white
}

TEST_F(OffscreenRender, LabelDrawsTextInItsBoxAndNothingWhenEmpty) {
  const glm::vec3 at{0, 2, 10};
  Draw(Base());
  // A copy is needed because the next Draw overwrites pixels_. This frame is the reference that
  // each label is compared with.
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
        // Compares red and green with the reference frame, using the same row flip as At. The
        // limit of 40 on their sum ignores tiny differences.
        const bool diff = std::abs(pixels_[i] - without[i]) + std::abs(pixels_[i + 1] - without[i + 1]) > 40;
        (std::abs(x - x0) < 25 && std::abs(y - y0) < 12 ? changed : changedFar) += diff;
      }
    if (*text) {
      EXPECT_GT(changed, 30) << "label pixels";
    } else {
      EXPECT_EQ(changed, 0);
    }
    // Applies to both texts: a pixel outside the box of 25 by 12 around the anchor must not
    // change, even when the label has something to draw.
    EXPECT_EQ(changedFar, 0);
  }
}

TEST_F(OffscreenRender, UiPanelCoversItsScaledRectOnAnyScreenShape) {
  // Canvas rect (270, 480)-(810, 1440): the middle half of the screen.
  const UiRect rect{270, 480, 540, 960};
  // The first size has the canvas's shape, the second is taller and the third is landscape, so the
  // fit has to leave margins above and below, then at the sides.
  for (glm::ivec2 size : {glm::ivec2(kW, kH), glm::ivec2(100, 240), glm::ivec2(160, 90)}) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    ctx_->Resize(size.x, size.y);
    RenderList l = Base();
    l.Panel(rect, {1.f, 0.f, 1.f, 1.f});
    Draw(l);
    // At 160x90 the scale is 90 / 1920 = 0.046875 and the side margin about 54.7, which puts the
    // panel from about x 67.3 to 92.7 and y 22.5 to 67.5. Edges can fall inside a pixel, hence the
    // gaps in the probes below.
    const CanvasFit fit = FitCanvas(size.x, size.y);
    const glm::vec2 p0 = CanvasToPixel(fit, {rect.x, rect.y}), p1 = CanvasToPixel(fit, {rect.x + rect.w, rect.y + rect.h});
    const Rgb magenta{255, 0, 255};
    // Inside, one pixel in from each edge, and the centre.
    EXPECT_TRUE(Near(At(static_cast<int>(p0.x) + 1, static_cast<int>(p0.y) + 1), magenta));
    EXPECT_TRUE(Near(At(static_cast<int>(p1.x) - 2, static_cast<int>(p1.y) - 2), magenta));
    EXPECT_TRUE(Near(At(static_cast<int>((p0.x + p1.x) / 2), static_cast<int>((p0.y + p1.y) / 2)), magenta));
    // Outside, two pixels beyond each edge.
    EXPECT_FALSE(Near(At(static_cast<int>(p0.x) - 3, static_cast<int>(p0.y) + 2), magenta, 60));
    // In a negated check a wider tolerance is stricter: even a pixel within 60 of magenta counts
    // as the panel spilling over.
    EXPECT_FALSE(Near(At(static_cast<int>(p1.x) + 2, static_cast<int>(p1.y) - 2), magenta, 60));
    EXPECT_FALSE(Near(At(static_cast<int>(p0.x) + 2, static_cast<int>(p1.y) + 2), magenta, 60));
  }
}

// A big panel is drawn as its rim and a plain inside: a see-through one with a border must still
// be one even colour inside, without a seam where the parts meet, and keep its rounded corners.
TEST_F(OffscreenRender, ASeeThroughPanelIsEvenInsideItsBorder) {
  ctx_->Resize(540, 960);
  RenderList l = Base();
  l.Panel({0, 0, 1080, 1920}, {1, 1, 1, 1});
  UiItem p;
  p.rect = {200, 500, 600, 700};
  p.color = {0.1f, 0.3f, 0.9f, 0.5f};
  p.cornerRadius = 80.f;
  p.outlineColor = {0.f, 0.f, 0.f, 1.f};
  p.outlineWidth = 12.f;
  l.ui.push_back(p);
  Draw(l);
  const CanvasFit fit = FitCanvas(540, 960);
  const glm::vec2 a = CanvasToPixel(fit, {p.rect.x, p.rect.y}), b = CanvasToPixel(fit, {p.rect.x + p.rect.w, p.rect.y + p.rect.h});
  // Inside the border, away from the corners' squares: all fill.
  const int border = static_cast<int>(std::ceil(p.outlineWidth * fit.scale)) + 2;
  const int corner = static_cast<int>(std::ceil((p.cornerRadius + p.outlineWidth) * fit.scale)) + 2;
  const Rgb fill = At(static_cast<int>((a.x + b.x) / 2), static_cast<int>((a.y + b.y) / 2));
  EXPECT_TRUE(Near(fill, Rgb{140, 166, 242}, 4)) << fill.r << " " << fill.g << " " << fill.b;
  int off = 0;
  const int x0 = static_cast<int>(a.x), y0 = static_cast<int>(a.y), x1 = static_cast<int>(b.x), y1 = static_cast<int>(b.y);
  for (int y = y0 + border; y < y1 - border; ++y)
    for (int x = x0 + border; x < x1 - border; ++x) {
      const bool inCorner = (x < x0 + corner || x >= x1 - corner) && (y < y0 + corner || y >= y1 - corner);
      if (!inCorner) off += !Near(At(x, y), fill, 1);
    }
  EXPECT_EQ(off, 0) << "pixels inside the border that are not the fill";
  // Halfway along each side, inside the border's width: the border; just inside a corner's
  // bounding box: the backdrop.
  EXPECT_TRUE(Near(At(static_cast<int>(a.x) + 3, static_cast<int>((a.y + b.y) / 2)), Rgb{0, 0, 0}, 8));
  EXPECT_TRUE(Near(At(static_cast<int>((a.x + b.x) / 2), static_cast<int>(b.y) - 3), Rgb{0, 0, 0}, 8));
  EXPECT_TRUE(Near(At(static_cast<int>(a.x) + 2, static_cast<int>(a.y) + 2), Rgb{255, 255, 255}, 8));
}

// The picture is registered after the renderer started: it reaches the atlas at the next frame.
TEST_F(OffscreenRender, UiTextAndInlinePictureDrawInsideTheirRect) {
  ctx_->Resize(216, 384);  // a fifth of the canvas: big enough for glyphs
  RegisterInlinePicture(2, {[](int size) {
                              std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4, 255);
                              for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = 40;  // blue
                              return px;
                            },
                            InlineTint::OwnColours});
  RenderList l = Base();
  l.Panel({0, 0, 1080, 1920}, {1, 1, 1, 1});  // plain white backdrop
  l.Text({100, 1500, 880, 200}, "<sprite=2>", 150.f, {1, 1, 1, 1});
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
  auto blue = [](Rgb c) { return c.b > 150 && c.r < 120; };
  auto ink = [](Rgb c) { return c.r + c.g + c.b < 200; };
  EXPECT_GT(count({100, 1500, 880, 200}, blue), 50);
  EXPECT_EQ(count({100, 300, 880, 200}, blue), 0);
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
  // A PNG begins with an 8-byte signature whose bytes 1 to 3 spell its name. The array starts
  // zeroed, so an unreadable file fails the comparison.
  in.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  std::remove(path.c_str());
}

TEST(OffscreenRenderOptions, MultisampledTargetStillResolvesTheImage) {
  std::string why;
  RendererOptions o;
  // GL cannot read a multisampled target directly, so ReadPixels gives an image only if the
  // samples were resolved to single pixels first.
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

TEST(OffscreenRenderOptions, DrawingInChunksGivesTheSameImage) {
  // Hand-overs every few triangles split batches mid-way; each piece must pick up its own instances.
  std::string why;
  RendererOptions whole, chunked;
  whole.flushTriangles = 0;
  chunked.flushTriangles = 50;
  auto a = OffscreenContext::Create(96, 160, whole, &why);
  if (!a) GTEST_SKIP() << "EGL surfaceless GL 3.3 unavailable: " << why;
  // Once the first context has been created EGL is known to work, so a failure here is an error
  // and not a reason to skip.
  auto b = OffscreenContext::Create(96, 160, chunked, &why);
  ASSERT_TRUE(b) << why;
  const Mesh cube = meshes::Box();
  // The third material has alpha 0.6. Blended results depend on drawing order, so chunking must
  // also keep that order.
  const Material mats[3] = {Material({0.95f, 0.1f, 0.1f, 1.f}), Material({0.1f, 0.9f, 0.2f, 1.f}),
                            Material({0.2f, 0.3f, 1.f, 0.6f})};
  RenderList l;
  for (int i = 0; i < 120; ++i)
    l.Add(cube, mats[i % 3], glm::translate(glm::mat4(1.f), {static_cast<float>(i % 12) * 0.5f - 3.f, 0.5f + static_cast<float>(i / 12 % 3),
                                                              12.f + static_cast<float>(i / 36) * 2.f}));
  std::vector<uint8_t> pa, pb;
  // Two contexts exist and a thread can have only one current, so each must be made current before
  // it renders or reads.
  ASSERT_TRUE(a->MakeCurrent());
  a->Render(l);
  ASSERT_TRUE(a->ReadPixels(pa));
  ASSERT_TRUE(b->MakeCurrent());
  b->Render(l);
  ASSERT_TRUE(b->ReadPixels(pb));
  // Shows that the chunks really happened: 120 cubes make 1440 triangles, far over the limit of
  // 50. Without this, equal images would prove nothing.
  EXPECT_GT(b->Stats().drawCalls, a->Stats().drawCalls);
  EXPECT_EQ(b->Stats().instances, a->Stats().instances);
  EXPECT_EQ(b->Stats().triangles, a->Stats().triangles);
  // Compares byte for byte, with no tolerance, because splitting the draws must not alter a single
  // pixel.
  EXPECT_TRUE(pa == pb);
}

TEST_F(OffscreenRender, AModelViewDrawsItsStageInsideItsRectOverTheUiBeforeIt) {
  static const Mesh cube = meshes::Box({1.f, 1.f, 1.f});
  static const Material red{{0.95f, 0.1f, 0.1f, 1.f}};
  RenderList list;
  list.camera.position = {0.f, 10.f, -11.f};  // the world: nothing in view but the sky
  const UiRect rect{270.f, 700.f, 540.f, 540.f};
  list.Panel(rect, {0.1f, 0.2f, 0.9f, 1.f});  // under the model
  UiOverlay ov;
  // The count is taken after the first panel, so it is 1: the model goes between that panel and
  // the one added later.
  ov.beforeUi = list.ui.size();
  ov.rect = rect;
  ov.camera.position = {5000.f, 50.f, -3.f};  // far from the world, as screens keep their stages
  ov.camera.target = {5000.f, 50.f, 0.f};
  ov.instances.push_back({&cube, &red, glm::translate(glm::mat4(1.f), {5000.f, 50.f, 0.f}), glm::vec4(1.f), false});
  list.overlays.push_back(std::move(ov));
  list.Panel({270.f, 700.f, 100.f, 100.f}, {0.1f, 0.9f, 0.1f, 1.f});  // over the model
  Draw(list);
  // The centre of the rect: 270 + 270 across and 700 + 270 up.
  const Rgb middle = AtCanvas(540.f, 970.f, kW, kH);
  EXPECT_TRUE(Reddish(middle)) << middle.r << "," << middle.g << "," << middle.b;
  // Near the rect's lower right corner, beside the cube, where a stage that painted its own
  // background would hide the blue panel.
  const Rgb edge = AtCanvas(790.f, 720.f, kW, kH);
  EXPECT_GT(edge.b, 150) << "the model's background is the panel under it";
  const Rgb over = AtCanvas(300.f, 730.f, kW, kH);
  EXPECT_GT(over.g, 150) << "UI after the model lies on top of it";
  const Rgb outside = AtCanvas(540.f, 400.f, kW, kH);
  EXPECT_FALSE(Reddish(outside)) << "nothing of the stage outside its rect";
}

// A fallback face's glyphs sit on a page of their own: screen text and 3D labels sample that page.
// The main face holds one letter, so the first page has no ink where the fallback's glyphs lie.
TEST(OffscreenRenderOptions, FallbackGlyphsAreDrawnFromTheirOwnPage) {
  std::optional<FontFace> cjk = FindFontFace("Noto Sans CJK JP:bold");
  ASSERT_TRUE(cjk) << "no Noto Sans CJK (fonts-noto-cjk)";
  const std::vector<uint32_t> ideographs = {0x65E5, 0x672C, 0x8A9E, 0x6587, 0x5B57, 0x7D75, 0x5927, 0x5C71};
  cjk->codepoints = ideographs;
  RendererOptions o;
  o.fonts = {FontFace{{}, 0, {'A'}, false}, *cjk};
  std::string why;
  auto ctx = OffscreenContext::Create(216, 384, o, &why);
  if (!ctx) GTEST_SKIP() << "EGL surfaceless GL 3.3 unavailable: " << why;
  ASSERT_EQ(ctx->GetRenderer().TextFont().PageCount(), 2);
  const std::string text = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x96\x87\xE5\xAD\x97\xE7\xB5\xB5\xE5\xA4\xA7\xE5\xB1\xB1";
  auto draw = [&](const RenderList& l) {
    ctx->Render(l);
    std::vector<uint8_t> px;
    EXPECT_TRUE(ctx->ReadPixels(px));
    return px;
  };
  auto changed = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 4)
      n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 120;
    return n;
  };
  RenderList blank;
  blank.Panel({0, 0, 1080, 1920}, {1, 1, 1, 1});
  RenderList screen = blank;
  screen.Text({40, 800, 1000, 300}, text, 110.f, {0, 0, 0, 1});
  EXPECT_GT(changed(draw(blank), draw(screen)), 600) << "screen text";
  RenderList world;
  world.lighting.fogStart = 1000.f;
  world.lighting.fogEnd = 2000.f;
  const std::vector<uint8_t> without = draw(world);
  world.labels.push_back({text, {0, 2, 10}, 1.5f, {0, 0, 0, 1}});
  world.labels.back().depthTest = false;
  EXPECT_GT(changed(without, draw(world)), 300) << "3D label";
}

}  // namespace
}  // namespace vx
