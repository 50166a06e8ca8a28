// Steering through the real input path: the press goes through the UI and the camera's ray.
#include <gtest/gtest.h>

#include <optional>

#include "automation/bot/Session.h"
#include "crowd/Player.h"
#include "crowd/PlayerManager.h"
#include "crowd/roadTile.h"
#include "game/GameManager.h"
#include "platform/physics/PhysicsWorld.h"
#include "screens/PanelManager.h"

namespace vexa::test {
namespace {

class SteeringInput : public ::testing::Test {
 protected:
  PlayerManager& pm() { return *s.game().playerManager; }
  float cx() { return pm().playersCenterPoint.x; }
  // The road tile a press at this pixel lands on, if any.
  roadTile* TileAt(vx::Vec2 p) {
    vx::SceneCamera* cam = s.scene().mainCamera();
    vx::GameObject* hit =
        vx::PhysicsWorld::Of(s.scene())->Raycast(cam->ScreenPointToRay(p, s.screen()), cam->farClip);
    return hit ? hit->GetComponent<roadTile>() : nullptr;
  }
  // A pixel between these heights (fractions of the screen) whose press lands on a road tile of
  // a track segment (not the ground under the start).
  std::optional<vx::Vec2> TilePixel(float lo, float hi) {
    for (float fy = lo; fy <= hi; fy += 0.02f)
      for (float fx : {0.5f, 0.4f, 0.6f, 0.3f, 0.7f, 0.2f, 0.8f}) {
        const vx::Vec2 p{s.screen().x * fx, s.screen().y * fy};
        if (roadTile* t = TileAt(p); t && t->transform().parent()) return p;
      }
    return std::nullopt;
  }
  bot::Session s;
};

TEST_F(SteeringInput, PressLowOnTheRoadStartsAndADragMovesTheCrowd) {
  const auto p = s.RoadPressPoint();
  ASSERT_TRUE(p);
  s.Press(*p);
  s.Frame();
  ASSERT_EQ(s.game().status, GameStatus::Playing);
  EXPECT_FALSE(s.game().panelManager->HomePanel->activeInHierarchy());
  s.Move({p->x + 100.f, p->y});
  s.Frame();
  EXPECT_NEAR(cx(), 100.f * 9.6f / 1080.f, 1e-4f);
  s.Move({p->x + 100.f, p->y});
  s.Step(0.5);  // a still finger
  EXPECT_NEAR(cx(), 100.f * 9.6f / 1080.f, 1e-4f);
  s.Release();
  s.Move({p->x - 300.f, p->y});
  s.Step(0.2);  // a lifted finger moves nothing
  EXPECT_NEAR(cx(), 100.f * 9.6f / 1080.f, 1e-4f);
}

TEST_F(SteeringInput, PressHighOnTheScreenDoesNotStart) {
  const auto high = TilePixel(0.3f, 0.9f);  // on the road, just too high up the screen
  ASSERT_TRUE(high);
  s.Press(*high);
  s.Frame();
  s.Release();
  s.Frame();
  EXPECT_EQ(s.game().status, GameStatus::Waiting);
}

TEST_F(SteeringInput, DragOutlivesTheRoadSegmentItBeganOn) {
  const auto start = s.RoadPressPoint();
  ASSERT_TRUE(start);
  s.Press(*start);
  s.Frame();
  s.Release();
  s.Frame();
  ASSERT_EQ(s.game().status, GameStatus::Playing);
  pm().controlledPlayersList.front()->health = 1e9f;  // the runner must last the whole drag
  // Press on a tile of the road ahead, and keep holding while the play area runs past it.
  s.RunUntil([&] { return s.game().gameZPosition > 25.f; }, 30.0);
  const auto at = TilePixel(0.3f, 0.8f);
  ASSERT_TRUE(at);
  const vx::Vec2 p = *at;
  roadTile* tile = TileAt(p);
  vx::GameObject& segment = tile->transform().parent()->gameObject();
  s.Press(p);
  s.Frame();
  ASSERT_TRUE(s.RunUntil([&] { return !segment.activeInHierarchy(); }, 60.0));
  const float before = cx();
  s.Move({p.x - 90.f, p.y});
  s.Frame();
  EXPECT_NEAR(cx(), before - 90.f * 9.6f / 1080.f, 1e-4f);
  // A new press starts a new drag; lifting the finger ends it.
  s.Release();
  s.Frame();
  s.Move({p.x + 200.f, p.y});
  s.Frame();
  EXPECT_NEAR(cx(), before - 90.f * 9.6f / 1080.f, 1e-4f);
}

}  // namespace
}  // namespace vexa::test
