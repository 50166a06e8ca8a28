// The camera on screens of every shape: a full-width crowd stands whole on the screen at 9:16 and
// on every narrower phone, and screens with room to spare keep the camera's own view.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "automation/bot/Session.h"
#include "game/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneCamera.h"
#include "platform/core/Transform.h"
#include "platform/storage/PrefStore.h"

namespace vexa {
namespace {

// The crowd's outermost runners: the centre at its limit and the widest offset beside it; a
// runner's shoulders either side of its position, and its height.
constexpr float kOutermostRunner = 4.75f;
constexpr float kRunnerHalfWidth = 0.3f;
constexpr float kRunnerTop = 1.8f;
// What stays free at each side of the screen, as a share of its width.
constexpr float kMargin = 0.02f;

std::string Named(vx::Vec2 s) {
  return std::to_string(static_cast<int>(s.x)) + "x" + std::to_string(static_cast<int>(s.y));
}

bool Inside(vx::Vec3 p, vx::Vec2 screen) {
  const float m = kMargin * screen.x;
  return p.z > 0.f && p.x >= m && p.x <= screen.x - m && p.y > 0.f && p.y < screen.y;
}

TEST(CameraView, ScreensWithRoomForTheCrowdKeepTheirVerticalFieldOfView) {
  // 3:4 tablets, landscape windows and monitors.
  for (const vx::Vec2 screen : {vx::Vec2{1536.f, 2048.f}, vx::Vec2{1600.f, 900.f}, vx::Vec2{800.f, 360.f}}) {
    SCOPED_TRACE(Named(screen));
    GameOptions o;
    o.screen = screen;
    bot::Session s(o);
    const vx::SceneCamera& cam = *s.scene().mainCamera();
    const float aspect = screen.x / screen.y;
    EXPECT_EQ(cam.VerticalFieldOfView(aspect), cam.fieldOfView);
    const vx::Mat4 p = cam.Projection(aspect);
    const vx::Mat4 before =
        glm::perspective(glm::radians(cam.fieldOfView), aspect, cam.nearClip, cam.farClip);
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) EXPECT_EQ(p[c][r], before[c][r]);
  }
}

TEST(CameraView, TheViewWidensSmoothlyAsTheScreenNarrows) {
  bot::Session s;
  const vx::SceneCamera& cam = *s.scene().mainCamera();
  // From a square to a 9:22 phone, a thousandth of an aspect at a time: it only ever widens, and
  // never jumps (a step in the view between two nearly equal phones).
  float last = cam.VerticalFieldOfView(1.f);
  for (int i = 1; i <= 600; ++i) {
    const float aspect = 1.f - 0.001f * static_cast<float>(i);
    const float vertical = cam.VerticalFieldOfView(aspect);
    EXPECT_GE(vertical, last) << aspect;
    EXPECT_LT(vertical - last, 0.2f) << aspect;
    last = vertical;
  }
  EXPECT_GT(last, cam.fieldOfView + 5.f) << "a 9:22 phone sees more than the camera's own view";
}

TEST(CameraView, AFullWidthCrowdStandsWholeOnEveryScreenFromNineBySixteenToNarrower) {
  for (const vx::Vec2 screen : {vx::Vec2{1080.f, 1920.f}, vx::Vec2{540.f, 960.f}, vx::Vec2{1080.f, 2340.f},
                                vx::Vec2{412.f, 915.f}, vx::Vec2{360.f, 800.f}, vx::Vec2{1080.f, 2640.f}}) {
    SCOPED_TRACE(Named(screen));
    GameOptions o;
    o.screen = screen;
    bot::Session s(o);
    s.app().prefs().SetInt("HealthLevel", 60);  // a crowd wide enough to reach the road's edge
    s.game().ResetScene();
    s.Frame();
    // Start and steer hard right, as a finger would, until the crowd's centre stops at the road's edge.
    s.Press(s.FromFraction({0.5f, 0.12f}));
    s.Frame();
    for (int i = 0; i < 30; ++i) {
      s.Move(s.FromFraction({0.5f + 0.02f * static_cast<float>(i), 0.12f}));
      s.Frame();
    }
    ASSERT_EQ(s.game().status, GameStatus::Playing);
    const vx::SceneCamera& cam = *s.scene().mainCamera();
    const float z = cam.transform().position().z + GameManager::kCameraTrail;
    // A runner at either edge, up to a metre ahead of or behind the crowd's centre: its feet and
    // the top of its head, shoulders included.
    for (const float x : {-kOutermostRunner - kRunnerHalfWidth, kOutermostRunner + kRunnerHalfWidth})
      for (const float dz : {-1.f, 0.f, 1.f})
        for (const float y : {0.f, kRunnerTop}) {
          const vx::Vec3 p = cam.WorldToScreenPoint({x, y, z + dz}, screen);
          EXPECT_TRUE(Inside(p, screen)) << x << ", " << y << ", " << dz << " is drawn at " << p.x << ", " << p.y;
        }
    // And the crowd itself, where it runs.
    int running = 0;
    for (const vx::Transform* t : s.scene().Find("Polices")->transform().children()) {
      if (!t->gameObject().activeInHierarchy()) continue;
      ++running;
      const vx::Vec3 at = t->position();
      for (const float side : {-kRunnerHalfWidth, kRunnerHalfWidth})
        for (const float y : {0.f, kRunnerTop})
          EXPECT_TRUE(Inside(cam.WorldToScreenPoint(at + vx::Vec3{side, y, 0.f}, screen), screen))
              << t->gameObject().name << " at x " << at.x;
    }
    EXPECT_GT(running, 40);
  }
}

}  // namespace
}  // namespace vexa
