// The blinking pointer to the first upgrades and the drag hint's sweeping hand.
#include <gtest/gtest.h>

#include "ScreensTestSupport.h"
#include "screens/Tutorial.h"
#include "screens/TutorialSlider.h"

namespace vexa {
namespace {

using testing::Shown;

// Runs a whole game and checks two tutorial aids: a pointer that picks an upgrade button from the
// levels, gems and started plays, and a hand that sweeps to and fro on the start button. Each test
// writes game state directly or taps a button, runs frames so that the components react, then
// reads their public fields.
class Tutorials : public ::testing::Test, public testing::Game {
 protected:
  // Bound once the Game base has built app. The lookup has no null check, so the scene must hold
  // this object with its component.
  Tutorial& tutorial = *app.scene().Find("TutorialPointer")->GetComponent<Tutorial>();
  bool PointerShown() const { return tutorial.image->isActiveAndEnabled(); }
};

TEST_F(Tutorials, PointsAtPowerThenFireRateOnlyWhileTheyCanBeBought) {
  struct Case {
    const char* what;
    int power, fireRate, gems;
    const char* target;  // null: no pointer
    int plays = 1;       // levels started this session
  };
  const Case cases[] = {
      {"fresh profile, no level started yet: the start hint's hand alone", 1, 3, 300, nullptr, 0},
      {"fresh profile once a level was started: power", 1, 3, 300, "PowerButton"},
      {"power level 1 without the gems: waits", 1, 3, 50, nullptr},
      {"power level 1 even with fire rate 1", 1, 1, 300, "PowerButton"},
      {"after power, fire rate 1: fire rate", 2, 1, 1000, "FireRateButton"},
      {"fire rate 1 without the gems: waits", 2, 1, 0, nullptr},
      {"after power, fire rate 3: done", 2, 3, 1000, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lm.SetPowerLevel(c.power);
    lm.SetFireRateLevel(c.fireRate);
    lm.SetGemCount(c.gems);
    // All rows share one game, so every row writes all four values; otherwise the first row's 0
    // would linger.
    gm.playsStarted = c.plays;
    app.Frame();
    app.Frame();
    if (c.target) {
      ASSERT_TRUE(PointerShown());
      ASSERT_NE(tutorial.Target(), nullptr);
      EXPECT_EQ(tutorial.Target()->gameObject().name, c.target);
    } else {
      EXPECT_FALSE(PointerShown());
    }
    EXPECT_TRUE(Shown(pm.continueButton)) << "the start hint always shows";
  }
}

TEST_F(Tutorials, BuyingThePointedUpgradeMovesThePointerOn) {
  gm.playsStarted = 1;
  // Gems for both purchases, with fire rate at 1 so that a second target remains after power.
  lm.SetFireRateLevel(1);
  lm.SetGemCount(2000);
  app.Frame();
  ASSERT_EQ(tutorial.Target(), pm.powerButton);
  // The tip lies on the button it points at.
  const vx::Vec2 tip{tutorial.image->rect().x + 0.16f * tutorial.image->rect().w,
                     tutorial.image->rect().y + tutorial.image->rect().h};
  EXPECT_TRUE(pm.powerButton->rect().Contains(tip));
  app.TapCanvas(pm.powerButton->rect().center());
  ASSERT_EQ(lm.PowerLevel(), 2);
  app.Frame();
  EXPECT_EQ(tutorial.Target(), pm.firerateButton);
  app.TapCanvas(pm.firerateButton->rect().center());
  ASSERT_EQ(lm.FireRateLevel(), 2);
  app.Frame();
  EXPECT_FALSE(PointerShown());
}

TEST_F(Tutorials, FramesAlternateEveryHalfSecondAndCatchUpOnePerFrame) {
  tutorial.Reset();
  EXPECT_EQ(tutorial.image->picture, "tap_up");
  std::vector<double> changes;
  std::string last = tutorial.image->picture;
  while (changes.size() < 4) {
    app.Frame();
    if (tutorial.image->picture != last) {
      changes.push_back(tutorial.timePast);
      EXPECT_NE(tutorial.image->picture, last);
      last = tutorial.image->picture;
    }
  }
  // Changes are due at 0.5, 1.0, 1.5 and 2.0 s; the tolerance allows for landing on the first
  // frame past that.
  for (std::size_t i = 0; i < changes.size(); ++i) EXPECT_NEAR(changes[i], 0.5 * (i + 1), 0.021) << i;
  // Far behind (a long stall): the due changes follow one per frame, not all at once.
  tutorial.timePast += 2.f;
  // Two seconds behind means about four changes due, yet each frame may advance the due time by
  // one period.
  const float next = tutorial.nextSwitchTime;
  app.Frame();
  EXPECT_FLOAT_EQ(tutorial.nextSwitchTime, next + 0.5f);
  app.Frame();
  EXPECT_FLOAT_EQ(tutorial.nextSwitchTime, next + 1.f);
}

TEST_F(Tutorials, HandSweepsBetweenItsTurningPoints) {
  auto& slider = *pm.continueButton->gameObject().GetComponent<TutorialSlider>();
  ASSERT_NE(slider.hand, nullptr);
  // Starting from 0 works because the sweep spans zero; with both turning points positive, lo
  // would stay 0.
  float lo = 0.f, hi = 0.f;
  int turns = 0;
  bool left = slider.isDirectionLeft;
  for (int i = 0; i < 600; ++i) {
    app.Frame();
    lo = std::min(lo, slider.hand->anchoredPosition.x);
    hi = std::max(hi, slider.hand->anchoredPosition.x);
    turns += slider.isDirectionLeft != left;
    left = slider.isDirectionLeft;
  }
  // The hand may pass a turning point by up to one step: offset 10, range 50 and step 3 put hi
  // within 60 to 63 and lo within -43 to -40.
  const float step = slider.speed * app.scene().time().deltaTime;
  EXPECT_GE(hi, slider.handTouchPointOffset + slider.oneSideRange);
  EXPECT_LE(hi, slider.handTouchPointOffset + slider.oneSideRange + step + 1e-3f);
  EXPECT_LE(lo, slider.handTouchPointOffset - slider.oneSideRange);
  EXPECT_GE(lo, slider.handTouchPointOffset - slider.oneSideRange - step - 1e-3f);
  EXPECT_GE(turns, 4);
}

}  // namespace
}  // namespace vexa
