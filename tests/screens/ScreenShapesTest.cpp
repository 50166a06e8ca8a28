// The screens on phones of other shapes: a taller one and a landscape window, beside the usual
// 9:16. Widgets anchored to an edge must reach that edge, and nothing may be cut or covered.
#include <gtest/gtest.h>

#include <string>

#include "assets/GameApp.h"
#include "game/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/services/AdSettings.h"
#include "platform/ui/Canvas.h"
#include "screens/PanelManager.h"
#include "screens/Tutorial.h"

namespace vexa {
namespace {

bool Inside(const vx::CanvasRect& outer, const vx::CanvasRect& r) {
  constexpr float e = 0.01f;
  return r.x >= outer.x - e && r.y >= outer.y - e && r.x + r.w <= outer.x + outer.w + e &&
         r.y + r.h <= outer.y + outer.h + e;
}
bool Overlap(const vx::CanvasRect& a, const vx::CanvasRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(ScreenShapes, HomeScreenFitsAndReachesTheEdgesOfEveryShape) {
  const vx::Vec2 shapes[] = {{1080.f, 1920.f}, {720.f, 1600.f}, {1080.f, 2400.f}, {1600.f, 900.f}};
  for (const vx::Vec2 screen : shapes) {
    SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)) + "x" + std::to_string(static_cast<int>(screen.y)));
    GameOptions o;
    o.screen = screen;
    std::string err;
    o.ads = vx::AdSettings::Parse("loadSeconds=0.5", vx::AdSettings{}, &err);
    ASSERT_TRUE(o.ads) << err;
    GameApp app(o);
    app.RunFor(1.0);  // the banner loads
    const vx::CanvasRect visible = vx::Canvas::VisibleRect(screen);
    PanelManager& pm = *app.game().panelManager;

    const vx::GameObject* bannerObject = app.scene().Find("AdBanner");
    ASSERT_NE(bannerObject, nullptr);
    const vx::CanvasRect banner = bannerObject->GetComponent<vx::Widget>()->rect();
    EXPECT_FLOAT_EQ(banner.y, visible.y) << "the banner sits on the screen's bottom edge";

    const vx::CanvasRect home = pm.HomePanel->GetComponent<vx::Widget>()->rect();
    EXPECT_FLOAT_EQ(home.y + home.h, visible.y + visible.h) << "the home screen reaches the top";
    EXPECT_FLOAT_EQ(home.w, visible.w);

    for (const vx::Button* b : {pm.powerButton, pm.healthButton, pm.firerateButton}) {
      ASSERT_TRUE(b && b->activeInHierarchy());
      EXPECT_TRUE(Inside(visible, b->rect())) << b->gameObject().name << " is cut at the screen's edge";
      EXPECT_FALSE(Overlap(banner, b->rect())) << b->gameObject().name << " lies under the banner";
    }

    // The first-upgrade pointer (once a level has been started) presses on the power button
    // wherever the shape put it, and lies wholly on the screen.
    auto* tutorial = app.scene().Find("TutorialPointer")->GetComponent<Tutorial>();
    app.game().playsStarted = 1;
    app.Frame();
    ASSERT_EQ(tutorial->Target(), pm.powerButton);
    const vx::CanvasRect hand = tutorial->image->rect();
    EXPECT_TRUE(pm.powerButton->rect().Contains({hand.x + 0.16f * hand.w, hand.y + hand.h}));
    EXPECT_TRUE(Inside(visible, hand)) << "the pointer is cut at the screen's edge";
  }
}

}  // namespace
}  // namespace vexa
