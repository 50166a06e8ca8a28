// Steering: the start press and the drag that moves the crowd centre.
#include "CrowdFixture.h"
#include "crowd/roadTile.h"

namespace vexa::test {
namespace {

class SteeringTest : public CrowdFixture {
 protected:
  void SetUp() override {
    CrowdFixture::SetUp();
    Reset(2);
    scene().ForEachObject([&](vx::GameObject& o) {
      if (auto* t = o.GetComponent<roadTile>(); t && o.activeInHierarchy() && !tile) tile = t;
    });
    ASSERT_NE(tile, nullptr);
  }
  // The pointer as the next frame sees it, then the tile's handling as the engine would run it.
  void Pointer(vx::Vec2 p, bool down) {
    scene().input().SetPointer(p, down);
    app->Frame(dt() / scene().time().timeScale);
  }
  void Press(vx::Vec2 p) {
    Pointer(p, true);
    tile->OnPointerDown();
  }
  void DragTo(float x, float y = 200.f) {
    Pointer({x, y}, true);
    tile->OnPointerHeld();
  }
  float cx() { return pm().playersCenterPoint.x; }

  roadTile* tile = nullptr;
};

TEST_F(SteeringTest, SensitivityIsNinePointSixUnitsPerScreenWidth) {
  EXPECT_FLOAT_EQ(tile->xSensitivity, 9.6f / 1080.f);
  Press({540.f, 200.f});
  ASSERT_EQ(gm().status, GameStatus::Playing);
  DragTo(640.f);
  EXPECT_NEAR(cx(), 100.f * 9.6f / 1080.f, 1e-4f);
  EXPECT_NEAR(cx(), 0.889f, 1e-3f);
  EXPECT_EQ(tile->MouseXDelta, 0.f);
  EXPECT_EQ(tile->MouseXLast, 640.f);
  // Holding still moves nothing.
  for (int i = 0; i < 5; ++i) DragTo(640.f);
  EXPECT_NEAR(cx(), 0.889f, 1e-3f);
}

TEST_F(SteeringTest, CentreStopsAtTheClampAndComesBackWithoutOvershoot) {
  Press({540.f, 200.f});
  DragTo(1080.f);  // 540 px = 4.8 units
  EXPECT_FLOAT_EQ(cx(), 3.8f);
  DragTo(1000.f);  // back 80 px at once
  EXPECT_NEAR(cx(), 3.8f - 80.f * 9.6f / 1080.f, 1e-4f);
  Press({1080.f, 200.f});
  DragTo(0.f);
  EXPECT_FLOAT_EQ(cx(), -3.8f);
}

TEST_F(SteeringTest, OnlyAPressLowOnTheHomeScreenStartsTheLevel) {
  const float band = 1920.f / 3.5f;
  for (float y : {band + 1.f, band}) {  // the band's edge itself is outside: strictly below starts
    Press({540.f, y});
    EXPECT_EQ(gm().status, GameStatus::Waiting) << y;
  }
  // Another screen instead of the home screen: no start either.
  gm().panelManager->HomePanel->SetActive(false);
  Press({540.f, band - 1.f});
  EXPECT_EQ(gm().status, GameStatus::Waiting);
  gm().panelManager->HomePanel->SetActive(true);
  Press({540.f, band - 1.f});
  EXPECT_EQ(gm().status, GameStatus::Playing);
}

TEST_F(SteeringTest, DragBeforeTheStartMovesTheCentreButPlayRecentresIt) {
  Press({540.f, 1500.f});  // too high to start
  DragTo(700.f, 1500.f);
  EXPECT_GT(cx(), 1.f);
  EXPECT_EQ(runner(0).transform().position().x, 0.f);
  gm().Play();
  EXPECT_EQ(cx(), 0.f);
}

TEST_F(SteeringTest, DragCarriesOnAfterThePressedTileIsSwitchedOff) {
  Press({540.f, 200.f});
  DragTo(600.f);
  const float before = cx();
  // The road under the first press falls behind and its segment goes off mid-drag.
  tile->transform().parent()->gameObject().SetActive(false);
  Pointer({700.f, 200.f}, true);  // the engine no longer calls the switched-off tile
  EXPECT_NEAR(cx(), before + 100.f * tile->xSensitivity, 1e-4f);
  // Lifting the finger ends it; a later move does nothing.
  Pointer({700.f, 200.f}, false);
  Pointer({900.f, 200.f}, false);
  EXPECT_NEAR(cx(), before + 100.f * tile->xSensitivity, 1e-4f);
}

}  // namespace
}  // namespace vexa::test
