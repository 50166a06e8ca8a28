// The look's promises that need no GL: the start hint sits where the start press must land and
// lets it through, upgrade buttons never show unset prices, every named picture exists, the gem
// is the labels' inline picture 0, and the world collector keeps what is in view.
#include <gtest/gtest.h>

#include "assets/GameApp.h"
#include "assets/look/Gem.h"
#include "assets/look/Pictures.h"
#include "assets/track/TrackLook.h"
#include "game/GameManager.h"
#include "platform/render/collect/SceneCollector.h"
#include "platform/render/collect/UiCollector.h"
#include "platform/render/components/Label3D.h"
#include "platform/render/scene/InlinePictures.h"
#include "platform/ui/Canvas.h"
#include "progression/LevelManager.h"
#include "screens/PanelManager.h"

namespace vexa::testing {
namespace {

constexpr float kStartBand = 1920.f / 3.5f;  // a press below this starts the level

class ScreenLook : public ::testing::Test {
 protected:
  GameApp app;
  GameManager& gm = app.game();
  PanelManager& pm = *gm.panelManager;
};

TEST_F(ScreenLook, TheStartHintLiesInTheStartBandAndAPressOnItStartsTheLevel) {
  ASSERT_TRUE(pm.HomePanel->activeInHierarchy());
  const vx::CanvasRect hint = pm.continueButton->rect();
  EXPECT_LE(hint.y + hint.h, kStartBand);
  EXPECT_GE(hint.y, 0.f);
  // Every part of the hint (its words, the hand) is inside the band too.
  for (const vx::Transform* t : pm.continueButton->transform().children())
    if (const auto* w = t->gameObject().GetComponent<vx::Widget>()) {
      SCOPED_TRACE(t->gameObject().name);
      EXPECT_LE(w->rect().y + w->rect().h, kStartBand);
    }
  const vx::Vec2 middle = hint.center();
  EXPECT_EQ(app.canvas().ButtonAt(middle), nullptr) << "the hint would swallow the start press";
  app.TapCanvas(middle);
  EXPECT_EQ(gm.status, GameStatus::Playing);
}

TEST_F(ScreenLook, UpgradeButtonsArePricedFromTheFirstFrame) {
  // No level played, no refresh asked for: the home screen itself shows all three upgrades.
  app.Frame();
  for (vx::Button* b : {pm.powerButton, pm.healthButton, pm.firerateButton}) {
    SCOPED_TRACE(b->gameObject().name);
    EXPECT_TRUE(b->activeInHierarchy());
  }
  EXPECT_EQ(pm.powerButtonUpgradeCostText->text, "200 <sprite=0>");
  EXPECT_EQ(pm.firerateButtonLevelText->text, "3");
  EXPECT_NE(pm.firerateButtonUpgradeCostText->text.rfind("0 ", 0), 0u) << pm.firerateButtonUpgradeCostText->text;
  // Shown, they leave the hint and the middle of the band to the press that starts the level.
  const vx::CanvasRect hint = pm.continueButton->rect();
  EXPECT_EQ(app.canvas().ButtonAt(hint.center()), nullptr);
  for (const vx::Transform* t : pm.continueButton->transform().children())
    if (const auto* w = t->gameObject().GetComponent<vx::Widget>()) {
      const vx::CanvasRect r = w->rect();
      for (vx::Button* b : {pm.powerButton, pm.healthButton, pm.firerateButton}) {
        const vx::CanvasRect u = b->rect();
        const bool apart = r.x + r.w <= u.x || u.x + u.w <= r.x || r.y + r.h <= u.y || u.y + u.h <= r.y;
        EXPECT_TRUE(apart) << t->gameObject().name << " lies under " << b->gameObject().name;
      }
    }
  app.TapCanvas(hint.center());
  EXPECT_EQ(gm.status, GameStatus::Playing);
}

// Walks every image of the screens, shown or not.
void ForEachImage(const vx::GameObject& o, const std::function<void(const vx::Image&)>& f) {
  if (const auto* img = o.GetComponent<vx::Image>()) f(*img);
  for (const vx::Transform* t : o.transform().children()) ForEachImage(t->gameObject(), f);
}

TEST_F(ScreenLook, EveryPictureTheScreensNameIsPainted) {
  int named = 0;
  for (const vx::GameObject* root : app.scene().roots())
    ForEachImage(*root, [&](const vx::Image& img) {
      if (img.picture.empty()) return;
      ++named;
      const auto pic = assets::look::Picture(img.picture);
      ASSERT_NE(pic, nullptr) << img.gameObject().name << " names an unknown picture \"" << img.picture << "\"";
      EXPECT_GT(pic->width, 0);
      EXPECT_EQ(pic->rgba.size(), static_cast<std::size_t>(pic->width * pic->height * 4));
    });
  EXPECT_GT(named, 22) << "the costume portraits alone are 22";
  EXPECT_EQ(assets::look::Picture("no_such_picture"), nullptr);
  // Painted once: asking again gives the very same picture (the renderer keys on its address).
  EXPECT_EQ(assets::look::Picture("lock").get(), assets::look::Picture("lock").get());
}

// "<sprite=0>" in the labels draws the gem: the game hands it to the engine when it starts.
TEST_F(ScreenLook, TheGemIsTheLabelsFirstInlinePicture) {
  const vx::InlinePicture* gem = vx::FindInlinePicture(assets::look::kGemSprite);
  ASSERT_NE(gem, nullptr);
  EXPECT_EQ(gem->tint, vx::InlineTint::OwnColours);
  const int n = 64;
  const auto px = gem->draw(n);
  ASSERT_EQ(px.size(), static_cast<size_t>(n * n * 4));
  const uint8_t* mid = &px[(static_cast<size_t>(n / 2) * n + n / 2) * 4];
  EXPECT_EQ(mid[3], 255);
  EXPECT_GT(mid[2], mid[0] + 60);  // blue over red
  EXPECT_EQ(px[3], 0);             // top-left corner transparent
  EXPECT_EQ(px[(static_cast<size_t>(n - 1) * n + n - 1) * 4 + 3], 0);
}

TEST_F(ScreenLook, NamedPicturesReachTheDrawListAsImages) {
  gm.levelManager->SetCurrentGameLevel(2);
  gm.ResetScene();
  app.Frame();
  vx::RenderList list;
  vx::UiCollector().Collect(app.scene(), list);
  int pictures = 0;
  for (const vx::UiItem& it : list.ui) pictures += it.kind == vx::UiItem::Kind::Image && it.image != nullptr;
  // The home screen at level 2 shows the hand, the swipe arrows, the shop and gift icons.
  EXPECT_GE(pictures, 4);
}

TEST_F(ScreenLook, ALongBuildingRowStaysDrawnWhileAnyOfItIsInView) {
  // Play far enough that the camera has passed the first left row's middle (z = 105), which
  // still reaches to z = 191.75.
  vx::Transform& cam = app.scene().mainCamera()->transform();
  cam.SetPosition({0.f, 9.5f, 140.f});
  vx::RenderList list;
  const vx::SceneCollector collector;
  collector.Collect(app.scene(), list);
  auto rowPiece = [](const vx::MeshInstance& in) {
    for (const assets::look::MeshMaker make : assets::look::BuildingRowPieces())
      if (in.mesh == &make()) return true;
    return false;
  };
  bool rowNear = false;
  for (const vx::MeshInstance& in : list.instances)
    if (rowPiece(in) && std::abs(in.world[3].z - 105.f) < 1.f) rowNear = true;
  EXPECT_TRUE(rowNear) << "the row beside the camera was culled by its middle";
  // Far ahead of everything, no building row is drawn at all.
  cam.SetPosition({0.f, 9.5f, 2000.f});
  collector.Collect(app.scene(), list);
  for (const vx::MeshInstance& in : list.instances) EXPECT_FALSE(rowPiece(in));
}

TEST_F(ScreenLook, TargetPointsShowOnlyNearEnoughToRead) {
  gm.levelManager->SetCurrentGameLevel(9);
  gm.ResetScene();
  gm.Play();
  app.RunFor(3.0);
  vx::RenderList list;
  vx::SceneCollector().Collect(app.scene(), list);
  int points = 0;
  for (const vx::TextLabel3D& l : list.labels) {
    if (l.color != glm::vec4(1.f, 0.86f, 0.3f, 1.f)) continue;  // gold: bin and block points
    ++points;
    EXPECT_LE(glm::distance(l.position, list.camera.position), 42.f) << l.text;
  }
  int far = 0;
  app.scene().ForEachObject([&](const vx::GameObject& o) {
    const auto* l = o.GetComponent<vx::Label3D>();
    if (l && o.activeInHierarchy() && !l->text.empty() && l->maxDistance > 0.f &&
        glm::distance(o.transform().position(), list.camera.position) > l->maxDistance)
      ++far;
  });
  EXPECT_GT(far, 0) << "the level should have points out of reach to leave out";
}

}  // namespace
}  // namespace vexa::testing
