// The level bar at the top of the screen leaves the finish sign readable: on the home screen of
// any level the sign down the road is not under the bar, on phones from 9:16 to 9:20, and in a
// run, when the approaching sign passes behind the bar, the bar turns faint.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "assets/GameApp.h"
#include "game/GameManager.h"
#include "platform/core/SceneCamera.h"
#include "platform/ui/Canvas.h"
#include "progression/LevelManager.h"
#include "screens/LevelBarClear.h"
#include "screens/PanelManager.h"

namespace vexa {
namespace {

// The canvas rect the finish sign's board covers on the screen (board 6.9 x 1.75 around the words).
vx::CanvasRect SignOnScreen(GameApp& app) {
  const vx::GameObject* words = app.scene().Find("FinishWords");
  EXPECT_NE(words, nullptr);
  const vx::Vec3 c = words->transform().position();
  const vx::Vec2 screen = app.scene().screenSize();
  vx::Vec2 lo(1e9f), hi(-1e9f);
  for (float dx : {-3.45f, 3.45f})
    for (float dy : {-0.875f, 0.875f}) {
      const vx::Vec3 p = app.scene().mainCamera()->WorldToScreenPoint(c + vx::Vec3(dx, dy, 0.f), screen);
      const vx::Vec2 q = vx::Canvas::ScreenToCanvas({p.x, p.y}, screen);
      lo = glm::min(lo, q);
      hi = glm::max(hi, q);
    }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool Overlap(const vx::CanvasRect& a, const vx::CanvasRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(LevelBar, TheFinishSignIsNotUnderTheBarOnTheHomeScreen) {
  const vx::Vec2 screens[] = {{1080.f, 1920.f}, {1080.f, 2160.f}, {1080.f, 2340.f}, {1080.f, 2400.f}};
  for (const vx::Vec2 screen : screens) {
    GameOptions o;
    o.screen = screen;
    GameApp app(o);
    for (int level : {1, 2, 5, 10, 22}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(screen.y)) + " tall, level " + std::to_string(level));
      app.game().levelManager->SetCurrentGameLevel(level);
      app.game().ResetScene();
      app.Frame();
      const vx::CanvasRect sign = SignOnScreen(app);
      for (const char* part : {"LevelSliderRim", "LevelFromBadgeRim", "LevelToBadgeRim"}) {
        const vx::CanvasRect r = app.game().panelManager->MasterPanel->transform().Find(part)->gameObject()
                                     .GetComponent<vx::Widget>()->rect();
        EXPECT_FALSE(Overlap(sign, r)) << part << " [" << r.y << ", " << r.y + r.h << "] covers the sign at ["
                                       << sign.y << ", " << sign.y + sign.h << "] x [" << sign.x << ", "
                                       << sign.x + sign.w << "]";
      }
    }
  }
}

TEST(LevelBar, TurnsFaintWhileTheApproachingSignIsBehindIt) {
  // On a 3:4 tablet the sign comes down behind the bar near the end of a level; a phone's wider
  // view (9:16 and taller) keeps it under the bar all along.
  for (const auto& [screen, passesBehind] : {std::pair{vx::Vec2(1536.f, 2048.f), true},
                                              std::pair{vx::Vec2(1080.f, 1920.f), false}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(screen.y)) + " tall");
    GameOptions o;
    o.screen = screen;
    GameApp app(o);
    GameManager& gm = app.game();
    PanelManager& pm = *gm.panelManager;
    auto& clear = *pm.levelSlider->gameObject().GetComponent<LevelBarClear>();
    const vx::Vec4 fill = pm.levelSlider->fillColor;
    const vx::CanvasRect rim =
        pm.MasterPanel->transform().Find("LevelSliderRim")->gameObject().GetComponent<vx::Widget>()->rect();
    app.Frame();
    app.TapCanvas(pm.continueButton->rect().center());
    ASSERT_EQ(gm.status, GameStatus::Playing);
    int behind = 0, frames = 0;
    while (gm.status == GameStatus::Playing && frames++ < 60 * 120) {
      app.Frame();
      if (gm.status != GameStatus::Playing) break;
      const vx::CanvasRect sign = SignOnScreen(app);
      const bool covered = Overlap(sign, pm.levelSlider->rect()) || Overlap(sign, rim);
      behind += covered;
      ASSERT_EQ(clear.Faint(), covered) << "frame " << frames;
      ASSERT_EQ(pm.levelSlider->fillColor.w, covered ? fill.w * LevelBarClear::kFaint : fill.w);
    }
    EXPECT_EQ(behind > 10, passesBehind) << behind << " frames behind the bar";
    EXPECT_NE(gm.status, GameStatus::Playing);
    app.Frame();
    EXPECT_FALSE(clear.Faint()) << "full again once the run is over";
    EXPECT_EQ(pm.levelSlider->fillColor, fill);
  }
}

}  // namespace
}  // namespace vexa
