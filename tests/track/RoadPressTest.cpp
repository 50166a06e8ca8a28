// The road the player presses on: every press low on the screen at the start of a level has to
// land on a road tile, even before the first segment (which starts at z = 10).
#include "crowd/roadTile.h"
#include "platform/physics/PhysicsWorld.h"
#include "track/TrackFixture.h"

namespace vexa::testing {
namespace {

class RoadPressTest : public TrackFixture {};

TEST_F(RoadPressTest, PressesAcrossTheStartBandLandOnARoadTile) {
  Build(2);
  vx::PhysicsWorld* world = vx::PhysicsWorld::Of(scene());
  ASSERT_NE(world, nullptr);
  const vx::SceneCamera& cam = *scene().mainCamera();
  const vx::Vec2 screen = scene().screenSize();
  // The bottom 2/7 of the screen, edge to edge.
  for (float fy : {0.01f, 0.1f, 0.2f, 0.28f})
    for (float fx : {0.02f, 0.5f, 0.98f}) {
      const vx::Vec2 pixel{fx * screen.x, fy * screen.y};
      vx::GameObject* hit = world->Raycast(cam.ScreenPointToRay(pixel, screen), cam.farClip);
      ASSERT_NE(hit, nullptr) << fx << ", " << fy;
      EXPECT_NE(hit->GetComponent<roadTile>(), nullptr) << hit->name << " at " << fx << ", " << fy;
    }
}

TEST_F(RoadPressTest, ATapLowOnTheRoadStartsTheLevel) {
  Build(2);
  ASSERT_EQ(gm().status, GameStatus::Waiting);
  app->Tap({scene().screenSize().x * 0.5f, scene().screenSize().y * 0.1f});
  EXPECT_EQ(gm().status, GameStatus::Playing);
}

}  // namespace
}  // namespace vexa::testing
