// The home screen as a new player meets it: nothing moves once the banner and the +100 offer
// arrive, the start hint marks where a press starts the level, and one pointing hand at a time.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "assets/GameApp.h"
#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "platform/services/AdSettings.h"
#include "platform/ui/Canvas.h"
#include "progression/LevelManager.h"
#include "screens/PanelManager.h"
#include "screens/StartHint.h"
#include "screens/Tutorial.h"
#include "screens/TutorialSlider.h"

namespace vexa {
namespace {

// Phones by their pixel size: 360x800 at DPR 3, the 9:16 reference, 412x915 at DPR 2.625.
const vx::Vec2 kScreens[] = {{1080.f, 2400.f}, {1080.f, 1920.f}, {1082.f, 2402.f}};

GameOptions WithAds(vx::Vec2 screen) {
  GameOptions o;
  o.screen = screen;
  o.ads = vx::AdSettings{};  // the banner and the rewarded video load 1 s after start
  return o;
}

std::string Size(vx::Vec2 s) {
  return std::to_string(static_cast<int>(s.x)) + "x" + std::to_string(static_cast<int>(s.y));
}

// Every screen shape, with the ad network's banner strip and without it.
void EachShapeWithAndWithoutAds(const std::function<void(const GameOptions&, vx::Vec2)>& each) {
  for (const bool ads : {true, false}) {
    for (const vx::Vec2 screen : kScreens) {
      SCOPED_TRACE(Size(screen) + (ads ? " with ads" : " without ads"));
      GameOptions o = WithAds(screen);
      if (!ads) o.ads.reset();
      each(o, screen);
    }
  }
}

// Every widget under `root` by its path, with its rect, except the ones that move on purpose
// (the sweeping hand and the blinking pointer).
void Collect(const vx::Transform& t, const std::string& path, std::map<std::string, vx::CanvasRect>& out) {
  const std::string name = path + "/" + t.gameObject().name;
  if (t.gameObject().name == "TutorialPointer" || t.gameObject().GetComponent<TutorialSlider>()) return;
  if (const auto* w = t.gameObject().GetComponent<vx::Widget>()) out[name] = w->rect();
  for (const vx::Transform* c : t.children()) Collect(*c, name, out);
}

std::map<std::string, vx::CanvasRect> HomeRects(GameApp& app) {
  std::map<std::string, vx::CanvasRect> out;
  const PanelManager& pm = *app.game().panelManager;
  Collect(pm.HomePanel->transform(), "", out);
  Collect(pm.MasterPanel->transform(), "", out);
  return out;
}

TEST(SteadyScreen, NothingOnTheHomeScreenMovesWhenTheBannerAndTheOfferArrive) {
  for (const vx::Vec2 screen : kScreens) {
    SCOPED_TRACE(Size(screen));
    GameApp app(WithAds(screen));  // the first frame has run
    PanelManager& pm = *app.game().panelManager;
    ASSERT_EQ(app.scene().Find("AdBanner"), nullptr) << "the banner is not there yet at the first frame";
    ASSERT_FALSE(pm.earnPurpleBoxButton->activeSelf());
    const auto first = HomeRects(app);
    app.RunFor(2.5);
    ASSERT_NE(app.scene().Find("AdBanner"), nullptr);
    ASSERT_TRUE(pm.earnPurpleBoxButton->activeSelf());
    const auto later = HomeRects(app);
    ASSERT_EQ(first.size(), later.size());
    for (const auto& [name, r] : first) {
      const vx::CanvasRect& l = later.at(name);
      EXPECT_TRUE(r.x == l.x && r.y == l.y && r.w == l.w && r.h == l.h)
          << name << " moved from (" << r.x << ", " << r.y << ") to (" << l.x << ", " << l.y << ")";
    }
  }
}

TEST(SteadyScreen, TheStartHintSitsInTheStartBandAndAPressOnItStarts) {
  EachShapeWithAndWithoutAds([](const GameOptions& o, vx::Vec2 screen) {
    GameApp app(o);
    app.RunFor(2.5);
    PanelManager& pm = *app.game().panelManager;
    const float bandTop = StartHint::BandTop(app.scene());
    EXPECT_NEAR(vx::Canvas::CanvasToScreen({0.f, bandTop}, screen).y, screen.y * 2.f / 7.f, 0.01f);
    const float floor = pm.HomePanel->GetComponent<vx::Widget>()->rect().y;
    const vx::CanvasRect hint = pm.continueButton->rect();
    EXPECT_GE(hint.y, floor) << "the hint lies under the banner's strip";
    EXPECT_LE(hint.y + hint.h, bandTop) << "the hint reaches above the start band";
    EXPECT_GT(hint.h, 300.f);
    const auto* text = pm.continueButton->transform().Find("Text")->gameObject().GetComponent<vx::Label>();
    const vx::CanvasRect words = text->rect();
    EXPECT_GE(words.y, hint.y);
    EXPECT_LE(words.y + words.h, hint.y + hint.h) << "TAP TO PLAY stands outside its band";
    // The player taps the words themselves.
    app.TapCanvas(words.center());
    EXPECT_EQ(app.game().status, GameStatus::Playing);
  });
}

TEST(SteadyScreen, ThePointerLiesWhollyOnTheScreenWithOrWithoutTheBannersStrip) {
  EachShapeWithAndWithoutAds([](const GameOptions& o, vx::Vec2 screen) {
    GameApp app(o);
    app.game().playsStarted = 1;  // past the start hint
    app.RunFor(2.5);
    const Tutorial& tutorial = *app.scene().Find("TutorialPointer")->GetComponent<Tutorial>();
    const PanelManager& pm = *app.game().panelManager;
    ASSERT_EQ(tutorial.Target(), pm.powerButton);
    const vx::CanvasRect hand = tutorial.image->rect(), visible = vx::Canvas::VisibleRect(screen);
    EXPECT_GE(hand.y, visible.y) << "the pointer hangs off the bottom edge";
    EXPECT_GE(hand.x, visible.x);
    EXPECT_LE(hand.x + hand.w, visible.x + visible.w);
    // Its tip still presses on the button it points at.
    EXPECT_TRUE(pm.powerButton->rect().Contains({hand.x + tutorial.image->pivot.x * hand.w, hand.y + hand.h}));
  });
}

class OneHand : public ::testing::Test {
 protected:
  GameApp app{WithAds({1080.f, 2400.f})};
  GameManager& gm = app.game();
  PanelManager& pm = *gm.panelManager;
  Tutorial& tutorial = *app.scene().Find("TutorialPointer")->GetComponent<Tutorial>();
  vx::Widget& sweep = *pm.continueButton->gameObject().GetComponent<TutorialSlider>()->hand;

  bool PointerShown() const { return tutorial.image->isActiveAndEnabled(); }
  bool SweepShown() const { return sweep.activeInHierarchy(); }
  // Frames of the home screen, checking on each that at most one hand is up; which one it was.
  std::string Watch(double seconds) {
    std::string seen;
    const double end = app.scene().time().time + seconds;
    while (app.scene().time().time < end) {
      app.Frame();
      EXPECT_FALSE(PointerShown() && SweepShown()) << "two hands at " << app.scene().time().time;
      seen = PointerShown() ? "pointer" : SweepShown() ? "sweep" : "none";
    }
    return seen;
  }
  void StartByTap() {
    const auto* text = pm.continueButton->transform().Find("Text")->gameObject().GetComponent<vx::Label>();
    app.TapCanvas(text->rect().center());
    ASSERT_EQ(gm.status, GameStatus::Playing);
  }
};

TEST_F(OneHand, TheStartHintFirstThenThePointerUntilTheUpgradeIsBought) {
  ASSERT_EQ(gm.levelManager->PowerLevel(), 1);
  ASSERT_GE(gm.levelManager->GemCount(), 200) << "a fresh profile can afford the first power upgrade";
  EXPECT_EQ(Watch(3.0), "sweep") << "a new player is first shown how to start";
  // The level is started from the hint and lost; back home, the pointer takes over.
  StartByTap();
  gm.playerManager->ClearPlayers();
  gm.Lose();
  app.RunForRealtime(3.5);  // the game-over screen, then its take button
  ASSERT_TRUE(pm.takeGemButton->isActiveAndEnabled());
  app.TapCanvas(pm.takeGemButton->rect().center());
  ASSERT_TRUE(pm.HomePanel->activeSelf());
  EXPECT_EQ(Watch(2.0), "pointer");
  ASSERT_EQ(tutorial.Target(), pm.powerButton);
  app.TapCanvas(pm.powerButton->rect().center());
  ASSERT_EQ(gm.levelManager->PowerLevel(), 2);
  EXPECT_EQ(Watch(2.0), "sweep") << "with the upgrade bought the start hint's hand comes back";
}

}  // namespace
}  // namespace vexa
