// The camera on phones of every portrait shape: the road's full width stays in view on narrow
// screens, and the 9:16 view the game is drawn for (and anything wider) is exactly as it was.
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

// The crowd's outermost runners: the centre at its limit and the widest offset beside it.
constexpr float kOutermostRunner = 4.75f;

std::string Named(vx::Vec2 s) {
  return std::to_string(static_cast<int>(s.x)) + "x" + std::to_string(static_cast<int>(s.y));
}

TEST(CameraView, NineBySixteenAndWiderKeepTheirVerticalFieldOfView) {
  for (const vx::Vec2 screen :
       {vx::Vec2{1080.f, 1920.f}, vx::Vec2{1200.f, 1920.f}, vx::Vec2{1600.f, 900.f}}) {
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

TEST(CameraView, TheOutermostRunnersStayInViewOnEveryScreenNarrowerThanNineBySixteen) {
  // 9:16 itself is left as it is: the picture every screenshot and layout was made at.
  for (const vx::Vec2 screen : {vx::Vec2{1080.f, 1921.f}, vx::Vec2{1080.f, 2340.f}, vx::Vec2{360.f, 800.f},
                                vx::Vec2{1080.f, 2640.f}}) {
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
    // A runner at either edge, up to a metre ahead of or behind the crowd's centre.
    for (const float x : {-kOutermostRunner, kOutermostRunner})
      for (const float dz : {-1.f, 0.f, 1.f}) {
        const vx::Vec3 p = cam.WorldToScreenPoint({x, 0.f, z + dz}, screen);
        EXPECT_GE(p.x, 0.f) << x << ", " << dz;
        EXPECT_LE(p.x, screen.x) << x << ", " << dz;
        EXPECT_GT(p.y, 0.f);
        EXPECT_LT(p.y, screen.y);
      }
    // And the crowd itself, where it runs.
    int running = 0;
    for (const vx::Transform* t : s.scene().Find("Polices")->transform().children()) {
      if (!t->gameObject().activeInHierarchy()) continue;
      ++running;
      const vx::Vec3 p = cam.WorldToScreenPoint(t->position(), screen);
      EXPECT_TRUE(p.x >= 0.f && p.x <= screen.x) << t->gameObject().name << " at x " << t->position().x;
    }
    EXPECT_GT(running, 40);
  }
}

}  // namespace
}  // namespace vexa
