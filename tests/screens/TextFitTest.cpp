// Every shown label's text fits its box, with the longest numbers a profile can hold.
#include <gtest/gtest.h>

#include <string>

#include "ScreensTestSupport.h"
#include "platform/core/Transform.h"
#include "platform/render/scene/Font.h"
#include "platform/ui/Canvas.h"

namespace vexa {
namespace {

// Walks the canvas tree after each screen change and measures the text of active labels against
// the width of their boxes. One running game first gets its profile filled with very large values,
// then passes through home, shop and game over, so the same numbers reach all three screens.
class TextFit : public ::testing::Test, public testing::Game {
 protected:
  const vx::Font font;
  void ExpectAllFit(const vx::Transform& t, const std::string& screen) {
    const vx::GameObject& o = t.gameObject();
    // Nothing below an inactive object can be active in the hierarchy, so the whole branch is
    // skipped.
    if (!o.activeInHierarchy()) return;
    if (const auto* l = o.GetComponent<vx::Label>(); l && !l->text.empty()) {
      EXPECT_LE(font.Measure(l->text, l->fontSize).x, l->rect().w + 1.f)
          << screen << ": " << o.name << " '" << l->text << "' spills out of its box";
    }
    for (const vx::Transform* k : t.children()) ExpectAllFit(*k, screen);
  }
};

TEST_F(TextFit, HomeShopAndGameOverWithTheBiggestNumbers) {
  ASSERT_TRUE(font.Valid()) << font.Error();
  OfferRewardedVideos();
  lm.SetGemCount(2'000'000'000);
  lm.SetPurpleBoxCount(2'000'000'000);
  lm.SetPowerLevel(999);
  lm.SetHealthLevel(999);
  lm.SetFireRateLevel(999);
  SetLevel(999);  // the level circles show 999 and 1000
  app.RunFor(1.0);
  ExpectAllFit(app.canvas().transform(), "home");
  pm.OpenShopPanel();
  app.Frame();
  ExpectAllFit(app.canvas().transform(), "shop");
  // The shop has to be left before a level can be played to its game-over screen.
  gm.ResetScene();
  app.Frame();
  gm.Play();
  lm.CollectGems(EarnedType::Police, 300);
  for (int i = 0; i < 999; ++i) lm.CollectGems(EarnedType::Box);
  gm.Win();
  app.RunFor(3.0);
  ExpectAllFit(app.canvas().transform(), "game over");
}

}  // namespace
}  // namespace vexa
