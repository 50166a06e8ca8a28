// Widget rectangles on the canvas and pointer routing to buttons.
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widget.h"

namespace vx {
namespace {

// Failures are reported at these lines, not at the calling one; the float comparison allows for
// rounding in the layout arithmetic.
void ExpectRect(const CanvasRect& r, float x, float y, float w, float h) {
  EXPECT_FLOAT_EQ(r.x, x);
  EXPECT_FLOAT_EQ(r.y, y);
  EXPECT_FLOAT_EQ(r.w, w);
  EXPECT_FLOAT_EQ(r.h, h);
}

TEST(Widgets, RectsFollowAnchorPivotAndParent) {
  Scene s;
  GameObject& root = s.CreateObject("Canvas");
  root.AddComponent<Panel>().Stretch();
  ExpectRect(root.GetComponent<Panel>()->rect(), 0, 0, 1080, 1920);

  GameObject& top = s.CreateObject("Top", &root.transform());
  auto& bar = top.AddComponent<Panel>();
  bar.Place({0.5f, 1.f}, {0.f, -100.f}, {600.f, 200.f});  // pivot = anchor: top centre
  // x is 540 - 600 / 2 = 240; y is 1920 - 100 - 200 = 1620, because y grows upward and the pivot
  // is the bar's top edge.
  ExpectRect(bar.rect(), 240, 1620, 600, 200);

  GameObject& inner = s.CreateObject("Inner", &top.transform());
  auto& label = inner.AddComponent<Label>();
  label.Place({0.f, 0.f}, {0.5f, 0.5f}, {50.f, 50.f}, {100.f, 40.f});  // centred 50,50 from the bar's corner
  ExpectRect(label.rect(), 240 + 50 - 50, 1620 + 50 - 20, 100, 40);

  GameObject& fill = s.CreateObject("Fill", &top.transform());
  auto& inset = fill.AddComponent<Image>();
  // An inset of 10 moves the corner by 10 and takes 20 off both sizes.
  inset.Stretch(10.f);
  ExpectRect(inset.rect(), 250, 1630, 580, 180);

  // A plain object between widgets passes its parent's rect through.
  GameObject& group = s.CreateObject("Group", &top.transform());
  GameObject& deep = s.CreateObject("Deep", &group.transform());
  auto& whole = deep.AddComponent<Image>();
  whole.Stretch();
  ExpectRect(whole.rect(), 240, 1620, 600, 200);
}

TEST(Widgets, ASecondWidgetOnAnObjectLiesInsideTheFirst) {
  Scene s;
  GameObject& button = s.CreateObject("Button");
  // Order matters: the button is added first, so its rect becomes the parent of the image added
  // after it.
  auto& b = button.AddComponent<Button>();
  b.Place({0.f, 0.f}, {0.f, 0.f}, {100.f, 200.f}, {300.f, 120.f});
  auto& face = button.AddComponent<Image>();
  face.Stretch();
  ExpectRect(face.rect(), 100, 200, 300, 120);
}

TEST(Widgets, ScreenPixelsMapToTheCanvasByWidth) {
  const Vec2 phone{540.f, 960.f};
  EXPECT_EQ(Canvas::ScreenToCanvas({270.f, 480.f}, phone), Vec2(540.f, 960.f));
  EXPECT_EQ(Canvas::ScreenToCanvas({0.f, 0.f}, phone), Vec2(0.f, 0.f));
  // A taller screen: width matches, extra height is split above and below.
  const Vec2 tall{1080.f, 2340.f};
  EXPECT_EQ(Canvas::ScreenToCanvas({540.f, 1170.f}, tall), Vec2(540.f, 960.f));
  // The scale is 1 here and 2340 - 1920 leaves 420 pixels over, so canvas zero sits 210 pixels up.
  EXPECT_EQ(Canvas::ScreenToCanvas({0.f, 210.f}, tall), Vec2(0.f, 0.f));
  // A wide window fits the height and is centred.
  const Vec2 wide{1920.f, 1080.f};
  EXPECT_EQ(Canvas::ScreenToCanvas({960.f, 540.f}, wide), Vec2(540.f, 960.f));
  // Both directions must undo each other for all three ways of fitting.
  for (Vec2 screen : {phone, tall, wide}) {
    const Vec2 p{123.f, 1456.f};
    const Vec2 back = Canvas::ScreenToCanvas(Canvas::CanvasToScreen(p, screen), screen);
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
  }
}

TEST(Widgets, TopWidgetsAnchorToTheEdgesOfATallerOrWiderScreen) {
  struct Case {
    Vec2 screen;
    CanvasRect visible;  // the whole screen in canvas units
  };
  // 720 x 1600 has 1.5 units per pixel, so 2400 units of height, 480 more than the canvas. 1920 x
  // 1080 has 1920 / 1080 = 1.778, so 3413.33 units of width, with 1166.67 beyond either side.
  const Case cases[] = {
      {{540.f, 960.f}, {0.f, 0.f, 1080.f, 1920.f}},
      {{1080.f, 1920.f}, {0.f, 0.f, 1080.f, 1920.f}},
      {{720.f, 1600.f}, {0.f, -240.f, 1080.f, 2400.f}},   // taller: 240 units above and below
      {{1920.f, 1080.f}, {-1166.6667f, 0.f, 3413.3333f, 1920.f}},  // wider: the height fits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.screen.x << "x" << c.screen.y);
    Scene s;
    // Set before the rects are read, since a root widget is laid out in the visible screen, not in
    // a fixed 1080 x 1920.
    s.SetScreenSize(c.screen);
    GameObject& dim = s.CreateObject("Dim");
    auto& cover = dim.AddComponent<Panel>();
    cover.Stretch();
    ExpectRect(cover.rect(), c.visible.x, c.visible.y, c.visible.w, c.visible.h);
    const CanvasRect r = cover.rect();
    const Vec2 lo = Canvas::CanvasToScreen({r.x, r.y}, c.screen);
    const Vec2 hi = Canvas::CanvasToScreen({r.x + r.w, r.y + r.h}, c.screen);
    EXPECT_NEAR(lo.x, 0.f, 1e-2f);
    EXPECT_NEAR(lo.y, 0.f, 1e-2f);
    EXPECT_NEAR(hi.x, c.screen.x, 1e-2f);
    EXPECT_NEAR(hi.y, c.screen.y, 1e-2f);

    // A bar at the top and a strip at the bottom touch the screen's edges.
    GameObject& top = s.CreateObject("Top");
    auto& bar = top.AddComponent<Panel>();
    bar.Place({0.5f, 1.f}, {0.f, 0.f}, {600.f, 100.f});
    // Just the height is examined, so the x passed in is arbitrary.
    EXPECT_NEAR(Canvas::CanvasToScreen({0.f, bar.rect().y + bar.rect().h}, c.screen).y, c.screen.y, 1e-2f);
    GameObject& bottom = s.CreateObject("Bottom");
    auto& strip = bottom.AddComponent<Panel>();
    strip.Place({0.5f, 0.f}, {0.f, 0.f}, {1080.f, 150.f});
    EXPECT_NEAR(Canvas::CanvasToScreen({0.f, strip.rect().y}, c.screen).y, 0.f, 1e-2f);
  }
}

// A canvas with two buttons on the same centre, the smaller one on top, and helpers that press and
// release through the scene's input. The scene owns the objects; the raw pointers are dead once a
// test destroys their object.
class Routing : public ::testing::Test {
 protected:
  Routing() {
    scene.SetScreenSize({540.f, 960.f});
    GameObject& root = scene.CreateObject("Canvas");
    root.AddComponent<Panel>().Stretch();
    canvas = &root.AddComponent<Canvas>();
    under = &MakeButton(root, "Under", {540.f, 960.f}, {400.f, 400.f});
    // Made after Under, which puts it on top where they overlap.
    over = &MakeButton(root, "Over", {540.f, 960.f}, {200.f, 200.f});
  }
  Button& MakeButton(GameObject& parent, const char* name, Vec2 centre, Vec2 size) {
    GameObject& o = scene.CreateObject(name, &parent.transform());
    auto& b = o.AddComponent<Button>();
    b.Place({0.f, 0.f}, {0.5f, 0.5f}, centre, size);
    // Captures the name pointer, not the characters, so callers must pass a string that outlives
    // the button, such as a literal.
    b.onClick = [this, name] { clicks.emplace_back(name); };
    return b;
  }
  // Canvas point to the pixel of the 540 x 960 screen.
  void Press(Vec2 canvasPoint) {
    // A frame follows at once, so that press and release reach the buttons in separate frames.
    scene.input().SetPointer(canvasPoint * 0.5f, true);
    scene.Frame(1.0 / 60.0);
  }
  void Release(Vec2 canvasPoint) {
    scene.input().SetPointer(canvasPoint * 0.5f, false);
    scene.Frame(1.0 / 60.0);
  }
  // Not a mere question: a press taken here is also remembered as canvas->pressedButton(), which
  // the tests below read afterwards.
  bool TakenAt(Vec2 canvasPoint) { return scene.hooks().pointerTakenByUi(canvasPoint * 0.5f); }

  Scene scene;
  Canvas* canvas = nullptr;
  Button* under = nullptr;
  Button* over = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(Routing, TheTopmostPressableButtonTakesThePressAndClicksOnRelease) {
  ASSERT_TRUE(scene.hooks().pointerTakenByUi);
  Press({540.f, 960.f});
  EXPECT_TRUE(over->pressed());
  EXPECT_FALSE(under->pressed());
  EXPECT_TRUE(clicks.empty()) << "a click waits for the release";
  Release({540.f, 960.f});
  EXPECT_EQ(clicks, std::vector<std::string>{"Over"});
  EXPECT_FALSE(over->pressed());

  // Over spans x 440 to 640 and Under 340 to 740, so 690 hits Under alone.
  Press({540.f + 150.f, 960.f});  // outside Over, inside Under
  Release({540.f + 150.f, 960.f});
  EXPECT_EQ(clicks.back(), "Under");
}

TEST_F(Routing, ReleasingElsewhereCancelsTheClick) {
  Press({540.f, 960.f});
  Release({100.f, 100.f});
  EXPECT_TRUE(clicks.empty());
  EXPECT_FALSE(over->pressed());
}

TEST_F(Routing, DisabledHiddenAndEmptyPlacesDoNotTakePresses) {
  // The stretched root panel lies here, yet a panel doesn't take presses.
  EXPECT_FALSE(TakenAt({50.f, 50.f}));
  over->interactable = false;
  EXPECT_TRUE(TakenAt({540.f, 960.f}));
  EXPECT_EQ(canvas->pressedButton(), under) << "the disabled one lets the press through to the one below";
  under->gameObject().SetActive(false);
  // Over is still disabled and Under hidden, so nothing is left to take it.
  EXPECT_FALSE(TakenAt({540.f, 960.f}));
  under->gameObject().SetActive(true);
  canvas->gameObject().SetActive(false);
  EXPECT_FALSE(TakenAt({540.f, 960.f})) << "a hidden canvas takes nothing";
}

TEST_F(Routing, AGreyButtonWithSomethingToSayTakesThePressAndSaysIt) {
  int refused = 0;
  over->interactable = false;
  // Having this callback is what makes a disabled button stop the press instead of letting it
  // through.
  over->onRefused = [&] { ++refused; };
  Press({540.f, 960.f});
  EXPECT_EQ(canvas->pressedButton(), over) << "the press stops at the grey button";
  Release({540.f, 960.f});
  EXPECT_EQ(refused, 1);
  EXPECT_TRUE(clicks.empty()) << "its own action does not run";
  // Made interactable again it clicks as any other; hidden it takes nothing.
  over->interactable = true;
  Press({540.f, 960.f});
  Release({540.f, 960.f});
  EXPECT_EQ(clicks, std::vector<std::string>{"Over"});
  EXPECT_EQ(refused, 1);
  over->interactable = false;
  // Hiding wins over the callback: the press falls to Under again.
  over->gameObject().SetActive(false);
  EXPECT_TRUE(TakenAt({540.f, 960.f}));
  EXPECT_EQ(canvas->pressedButton(), under);
}

TEST_F(Routing, AButtonDestroyedWhilePressedIsForgotten) {
  Press({540.f, 960.f});
  scene.Destroy(&over->gameObject());
  // The release lands on Under, which must not click because the press wasn't its own. The over
  // pointer dangles from here, so the checks read just canvas and clicks.
  Release({540.f, 960.f});
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(canvas->pressedButton(), nullptr);
}

TEST_F(Routing, TheHookGoesWithTheCanvas) {
  scene.Destroy(&canvas->gameObject());
  // A hook left behind would call into a destroyed canvas.
  EXPECT_FALSE(scene.hooks().pointerTakenByUi);
}

TEST(Widgets, SliderValueStaysWithinZeroAndOne) {
  Scene s;
  auto& slider = s.CreateObject("Bar").AddComponent<Slider>();
  // The first element spells out std::pair and fixes the type for the braced ones after it.
  for (auto [in, out] : {std::pair{-1.f, 0.f}, {0.25f, 0.25f}, {7.f, 1.f}}) {
    slider.SetValue(in);
    EXPECT_FLOAT_EQ(slider.value(), out);
  }
}

}  // namespace
}  // namespace vx
