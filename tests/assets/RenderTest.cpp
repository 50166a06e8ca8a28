// The game's own scenes drawn offscreen through the real collectors: things are drawn where the
// scene camera says they are, gate values are legible and purple boxes look purple.
#include "RenderFixture.h"

#include <algorithm>

#include "crowd/Player.h"
#include "crowd/PlayerManager.h"
#include "platform/render/components/Label3D.h"
#include "platform/render/components/Renderer.h"
#include "platform/render/scene/Font.h"
#include "screens/PanelManager.h"
#include "track_objects/Counter.h"
#include "track_objects/CounterPlane.h"
#include "track/GroundManager.h"
#include "track_objects/DynamicBox.h"

namespace vexa::testing {
namespace {

class Render : public RenderFixture {
 protected:
  // The world alone: the screens would only get in the way of what is checked.
  void HideScreens() {
    for (vx::GameObject* p : {game().panelManager->MasterPanel, game().panelManager->HomePanel}) p->SetActive(false);
    // The crowd's number is drawn over the scene, the back runners' heads included.
    if (vx::GameObject* counter = scene().Find("CrowdCounter")) counter->SetActive(false);
  }
  // Before play the game puts the camera back every step; a test moves it just before drawing.
  void CameraTo(float z) {
    vx::Transform& t = scene().mainCamera()->transform();
    t.SetPosition({t.position().x, t.position().y, z});
  }
  std::optional<glm::ivec2> ScreenPoint(const vx::Vec3& world) {
    const vx::Vec3 p = scene().mainCamera()->WorldToScreenPoint(world, scene().screenSize());
    if (p.z <= 0.f || p.x < 0.f || p.y < 0.f || p.x >= kW || p.y >= kH) return std::nullopt;
    return glm::ivec2(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  template <class T>
  T* First() {
    T* found = nullptr;
    scene().ForEachObject([&](const vx::GameObject& o) {
      if (!found) found = const_cast<vx::GameObject&>(o).GetComponent<T>();
    });
    return found;
  }
  static void Wake(vx::GameObject& o) {
    for (vx::Transform* t = &o.transform(); t; t = t->parent()) t->gameObject().SetActive(true);
  }
  // Share of pixels in [lo, hi) that `differs` from the other frame by more than `tol`.
  static float ChangedShare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, glm::ivec2 lo, glm::ivec2 hi,
                            int tol = 90) {
    lo = glm::clamp(lo, glm::ivec2(0), glm::ivec2(kW, kH));
    hi = glm::clamp(hi, glm::ivec2(0), glm::ivec2(kW, kH));
    int changed = 0, all = 0;
    for (int y = lo.y; y < hi.y; ++y)
      for (int x = lo.x; x < hi.x; ++x) {
        const std::size_t i = (static_cast<std::size_t>(kH - 1 - y) * kW + static_cast<std::size_t>(x)) * 4;
        const int d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
        changed += d > tol;
        ++all;
      }
    return all ? static_cast<float>(changed) / static_cast<float>(all) : 0.f;
  }
};

TEST_F(Render, RunnersAreDrawnWhereTheSceneCameraPutsThem) {
  game().levelManager->SetHealthLevel(6);
  StartLevel(1);
  game().Play();
  app().RunFor(1.5);
  HideScreens();
  auto& crowd = game().playerManager->controlledPlayersList;
  ASSERT_GE(crowd.size(), 6u);
  Draw();
  const std::vector<uint8_t> withCrowd = pixels();
  scene().Find("Polices")->SetActive(false);
  Draw();
  const std::vector<uint8_t> withoutCrowd = pixels();
  int hits = 0;
  for (const Player* p : crowd) {
    // The chest: the middle of the figure, where neighbours cover it least.
    const auto px = ScreenPoint(p->transform().position() + vx::Vec3(0.f, 1.2f, 0.f));
    ASSERT_TRUE(px) << "a runner is off the screen";
    // A runner covers a patch of several pixels round its projected chest.
    hits += ChangedShare(withCrowd, withoutCrowd, *px - 2, *px + 3, 60) > 0.8f;
  }
  EXPECT_GE(hits, static_cast<int>(crowd.size()) - 1) << "runners are not where the camera projects them";
  // The drawn crowd spans what the camera says its figures span, to a few pixels.
  glm::ivec2 lo(kW, kH), hi(-1, -1);
  for (const Player* p : crowd)
    for (int k = 0; k < 8; ++k) {
      const vx::Vec3 corner{(k & 1) ? 0.4f : -0.4f, (k & 2) ? 1.95f : 0.05f, (k & 4) ? 0.3f : -0.3f};
      const auto c = ScreenPoint(p->transform().position() + corner);
      ASSERT_TRUE(c);
      lo = glm::min(lo, *c);
      hi = glm::max(hi, *c);
    }
  glm::ivec2 drawnLo(kW, kH), drawnHi(-1, -1);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (ChangedShare(withCrowd, withoutCrowd, {x, y}, {x + 1, y + 1}, 60) > 0.f) {
        drawnLo = glm::min(drawnLo, glm::ivec2(x, y));
        drawnHi = glm::max(drawnHi, glm::ivec2(x, y));
      }
  EXPECT_NEAR(drawnLo.x, lo.x, 8);
  EXPECT_NEAR(drawnHi.x, hi.x, 8);
  EXPECT_NEAR(drawnLo.y, lo.y, 8);
  EXPECT_NEAR(drawnHi.y, hi.y, 8);
  // And the road between them and the screen's edge is still road.
  EXPECT_LT(ChangedShare(withCrowd, withoutCrowd, {0, 0}, {40, kH / 3}, 60), 0.02f);
}

TEST_F(Render, GateValuesAreLegibleInTheirBoxes) {
  StartLevel(2);
  Counter* gate = First<Counter>();
  ASSERT_NE(gate, nullptr) << "level 2 has gates";
  Wake(gate->gameObject());
  HideScreens();
  const vx::Font font;
  for (const char* value : {"+4", "-5", "x2", "\xC3\xB7" "3"}) {
    SCOPED_TRACE(value);
    vx::Label3D* label = gate->transform().Find("PlaneRight")->Find("PointText")->gameObject().GetComponent<vx::Label3D>();
    ASSERT_NE(label, nullptr);
    label->text = value;
    CameraTo(gate->transform().position().z - 12.f);
    Draw();
    const std::vector<uint8_t> shown = pixels();
    label->text.clear();
    Draw();
    const std::vector<uint8_t> blank = pixels();
    // The label's box on screen, from its size in the world.
    const vx::Transform& t = label->transform();
    const float h = label->size * t.lossyScale().y;
    // Sized as a sign and a digit would be, whatever the font makes of this sign.
    const std::string text(value);
    std::string sized = "+";
    sized.push_back(text.back());
    const float w = font.Measure(sized, h).x;
    glm::ivec2 lo(kW, kH), hi(0, 0);
    for (float sx : {-0.5f, 0.5f})
      for (float sy : {-0.5f, 0.5f}) {
        const auto c = ScreenPoint(t.position() + t.right() * (sx * w) + t.up() * (sy * h));
        ASSERT_TRUE(c);
        lo = glm::min(lo, *c);
        hi = glm::max(hi, *c);
      }
    ASSERT_GT(hi.x - lo.x, 20) << "the label is too small to read";
    EXPECT_GT(ChangedShare(shown, blank, lo, hi), 0.12f) << "no letters in the label's box";
    // The sign is drawn too, not only the digit: ink in the first third of the box.
    const glm::ivec2 signHi{lo.x + (hi.x - lo.x) / 3, hi.y};
    EXPECT_GT(ChangedShare(shown, blank, lo, signHi), 0.08f) << "the sign is missing";
    // A glyph the font lacks comes out as "?": the sign must look like itself.
    label->text = "?";
    label->text.push_back(text.back());
    Draw();
    EXPECT_GT(ChangedShare(shown, pixels(), lo, signHi), 0.03f) << "the sign is drawn as the missing-glyph mark";
  }
}

TEST_F(Render, PurpleBoxesArePurpleAndPlainOnesWood) {
  StartLevel(1);
  HideScreens();
  vx::GameObject* obj = scene().Instantiate(game().groundManager->dynamicBoxTemplate, {-3.f, 0.5f, 3.f}, vx::Identity());
  auto* box = obj->GetComponent<DynamicBox>();
  auto* renderer = obj->GetComponent<vx::Renderer>();
  ASSERT_TRUE(box && renderer && box->purpleBoxMaterial);
  struct Case {
    const char* name;
    const vx::Material* material;
    bool (*looks)(Rgb);
  };
  const Case cases[] = {
      {"purple", box->purpleBoxMaterial, [](Rgb c) { return c.b > c.g + 60 && c.r > c.g + 25 && c.b > c.r + 30; }},
      {"wood", renderer->material, [](Rgb c) { return c.r > c.b + 60 && c.g > c.b + 15; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renderer->material = c.material;
    Draw();
    // The top and the face toward the camera.
    for (const vx::Vec3 face : {vx::Vec3(-3.f, 1.f, 3.f), vx::Vec3(-3.f, 0.5f, 2.5f)}) {
      const auto px = ScreenPoint(face);
      ASSERT_TRUE(px);
      int like = 0;
      for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) like += c.looks(At(px->x + dx, px->y + dy));
      EXPECT_GE(like, 40) << "out of 49 pixels";
    }
  }
}

}  // namespace
}  // namespace vexa::testing
