#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/SceneCamera.h"
#include "platform/render/collect/LodSelector.h"
#include "platform/render/collect/SceneCollector.h"
#include "platform/render/components/Renderer.h"
#include "platform/render/scene/CharacterRig.h"

namespace vx {
namespace {

TEST(Lod, LevelsFollowScreenSizeWithAMarginOnTheWayBack) {
  const float below[] = {40.f, 20.f};
  struct Case {
    float pixels;
    int held, want;
  } cases[] = {
      {100.f, 0, 0}, {39.f, 0, 1}, {19.f, 0, 2}, {19.f, 1, 2},  // shrinking: at once
      {42.f, 1, 1},  {45.f, 1, 1}, {47.f, 1, 0},                  // growing: only past the margin
      {21.f, 2, 2},  {24.f, 2, 1}, {50.f, 2, 0}, {40.f, 2, 1},
      {5.f, 9, 2},   {100.f, 9, 0},  // a level held beyond the last is clamped
  };
  for (const Case& c : cases) EXPECT_EQ(NextLod(below, c.pixels, c.held), c.want) << c.pixels << " px from level " << c.held;
  EXPECT_EQ(NextLod({}, 1.f, 0), 0);
}

// A scene seen from the origin along +z on a 1080 x 1920 screen: one unit at depth d stands
// 1662.8 / d pixels tall.
class CollectorLod : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_.SetScreenSize({1080.f, 1920.f});
    collector_.viewAhead = 1000.f;  // keep the far cases in view
    GameObject& cam = scene_.CreateObject("camera");
    scene_.SetMainCamera(&cam.AddComponent<SceneCamera>());
    far_ = meshes::Box({1.f, 1.f, 1.f});
    near_ = meshes::BevelBox({1.f, 1.f, 1.f}, 0.1f);
    near_.farther = {&far_, 50.f};
  }
  // The meshes drawn this frame with the object `depth` ahead.
  std::vector<const Mesh*> DrawAt(GameObject& o, float depth) {
    o.transform().SetPosition({0.f, 0.f, depth});
    list_.Clear();
    collector_.Collect(scene_, list_);
    std::vector<const Mesh*> drawn;
    for (const MeshInstance& in : list_.instances) drawn.push_back(in.mesh);
    return drawn;
  }
  static float DepthFor(float pixels) { return 1662.8f / pixels; }

  Scene scene_;
  SceneCollector collector_;
  RenderList list_;
  Mesh near_, far_;
};

TEST_F(CollectorLod, FarMeshBeyondTheSwitchNearOneWithinAndNoFlickerAtTheBoundary) {
  GameObject& crate = scene_.CreateObject("crate");
  crate.AddComponent<MeshRenderer>(&near_, nullptr).material = &CharacterMaterial();
  EXPECT_EQ(DrawAt(crate, DepthFor(80.f)), std::vector<const Mesh*>{&near_});
  EXPECT_EQ(DrawAt(crate, DepthFor(45.f)), std::vector<const Mesh*>{&far_});
  // Hovering just either side of the switch (a camera bob, a wobbling crate) keeps the far look...
  for (int frame = 0; frame < 20; ++frame)
    EXPECT_EQ(DrawAt(crate, DepthFor(frame % 2 ? 49.f : 53.f)), std::vector<const Mesh*>{&far_}) << frame;
  // ...until it clearly grows past it; then hovering keeps the near one.
  EXPECT_EQ(DrawAt(crate, DepthFor(60.f)), std::vector<const Mesh*>{&near_});
  for (int frame = 0; frame < 20; ++frame)
    EXPECT_EQ(DrawAt(crate, DepthFor(frame % 2 ? 51.f : 56.f)), std::vector<const Mesh*>{&near_}) << frame;
  // Something first seen far away starts with its far look.
  GameObject& other = scene_.CreateObject("other crate");
  other.transform().SetPosition({3.f, 0.f, DepthFor(20.f)});
  other.AddComponent<MeshRenderer>(&near_, &CharacterMaterial());
  const auto drawn = DrawAt(crate, DepthFor(80.f));
  EXPECT_EQ(drawn, (std::vector<const Mesh*>{&near_, &far_}));
}

TEST_F(CollectorLod, FarRunnersAreSimplerButKeepTheirSize) {
  CharacterLook look;
  GameObject& runner = scene_.CreateObject("runner");
  runner.AddComponent<CharacterRenderer>().look = &look;
  struct Seen {
    size_t instances = 0, triangles = 0;
    float bottom = 1e9f, top = -1e9f;
  };
  auto seenAt = [&](float pixels) {
    DrawAt(runner, DepthFor(pixels / kCharacterHeight));
    Seen s;
    for (const MeshInstance& in : list_.instances) {
      ++s.instances;
      s.triangles += in.mesh->TriangleCount();
      for (const auto& p : in.mesh->positions) {
        const float y = (in.world * glm::vec4(p, 1.f)).y;
        s.bottom = std::min(s.bottom, y);
        s.top = std::max(s.top, y);
      }
    }
    return s;
  };
  const Seen near = seenAt(200.f), middle = seenAt(kCharacterLodPixels[0] - 1.f), far = seenAt(kCharacterLodPixels[1] - 1.f);
  EXPECT_EQ(near.instances, static_cast<size_t>(kCharacterPartCount));
  EXPECT_LT(middle.triangles, near.triangles);
  EXPECT_LT(far.instances, middle.instances);
  EXPECT_LT(far.triangles, middle.triangles);
  // Still a figure of the same height standing on the same ground.
  for (const Seen* s : {&middle, &far}) {
    EXPECT_NEAR(s->bottom, near.bottom, 0.05f);
    EXPECT_NEAR(s->top, near.top, 0.05f);
  }
}

}  // namespace
}  // namespace vx
