// Every screen at the sizes of real phones and in every language, read back through the automation
// protocol as a layout checker would: targets a finger can hit, text an eye can read, nothing on
// top of other text, nothing cut off by the screen's edge and no text spilling out of its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "assets/strings/Languages.h"
#include "automation/ScriptRunner.h"
#include "platform/services/AdSettings.h"

namespace vexa {
namespace {

using nlohmann::json;

// Android's and the web's smallest comfortable target, and the smallest text that reads on a phone,
// in CSS pixels.
constexpr double kMinTarget = 48.0;
constexpr double kMinText = 12.0;

struct Phone {
  int width, height;
  double dpr;  // device pixels per CSS pixel
};
// The last is the 9:16 shape the screens are drawn for, the shortest of them.
const Phone kPhones[] = {
    {360, 800, 1.0}, {390, 844, 1.0}, {412, 915, 1.0}, {1080, 2400, 3.0}, {1080, 1920, 3.0}};

class Driver {
 public:
  Driver(const Phone& phone, const std::string& language) : session_(Options(phone, language)), run_(session_) {}

  json Send(const json& cmd) {
    json r = run_.HandleLine(cmd.dump());
    EXPECT_EQ(r["ok"], true) << cmd.dump() << " -> " << r.dump();
    return r;
  }
  void Step(double seconds) { Send({{"cmd", "step"}, {"seconds", seconds}}); }
  void Press(const std::string& widget) {
    Send({{"cmd", "press_widget"}, {"name", widget}});
    Step(0.5);
  }
  void Tap(double x, double y) {
    Send({{"cmd", "press"}, {"x", x}, {"y", y}});
    Send({{"cmd", "step"}, {"frames", 1}});
    Send({{"cmd", "release"}});
    Send({{"cmd", "step"}, {"frames", 1}});
  }
  void Home(int level, int gems = 1000) {
    Send({{"cmd", "set_pref"}, {"key", "CurrentGameLevel"}, {"value", level}});
    Send({{"cmd", "set_pref"}, {"key", "GemCount"}, {"value", gems}});
    Step(1.0);  // the banner and the rewarded video load, so the home screen offers what it can
    Send({{"cmd", "reset"}});
    Step(1.0);
  }
  void Start() {
    Tap(0.5, 0.15);
    Step(1.0);
  }
  // Plays on until the game-over screen offers to take the gems.
  void Finish(const char* status) {
    const json r = Send({{"cmd", "run_until"}, {"status", {"Win", "Lose"}}, {"timeout", 200}});
    ASSERT_EQ(r["status"], status);
    for (int i = 0; i < 40 && !Widgets()["at"].contains("TakeGemButton"); ++i) Step(0.25);
  }
  json Widgets() { return Send({{"cmd", "widgets"}}); }

 private:
  static GameOptions Options(const Phone& phone, const std::string& language) {
    GameOptions o;
    o.seed = 3;
    o.language = language;
    o.screen = {static_cast<float>(phone.width), static_cast<float>(phone.height)};
    std::string err;
    o.ads = vx::AdSettings::Parse("loadSeconds=0.5", vx::AdSettings{}, &err);
    return o;
  }
  bot::Session session_;
  ScriptRunner run_;
};

struct Screen {
  const char* name;
  std::function<void(Driver&)> reach;
};
// The gift screen, five minutes after the last gift.
void OpenGift(Driver& d) {
  d.Home(3);
  d.Send({{"cmd", "advance_clock"}, {"seconds", 301}});
  d.Step(0.1);
  d.Press("FreeGiftButton");
  d.Step(1.0);
}

const Screen kScreens[] = {
    {"home", [](Driver& d) { d.Home(3); }},
    // A new player's first screen, and one with the free upgrades on offer.
    {"first home", [](Driver& d) { d.Home(1); }},
    {"home with offers", [](Driver& d) { d.Home(6, 0); }},
    {"run", [](Driver& d) { d.Home(3), d.Start(); }},
    {"pause", [](Driver& d) { d.Home(3), d.Start(), d.Press("PauseButton"); }},
    {"settings", [](Driver& d) { d.Home(3), d.Press("SettingsButton"); }},
    {"shop", [](Driver& d) { d.Home(3), d.Press("ShopButton"); }},
    // The notices of grey buttons: a locked costume, an upgrade short of gems, fire rate before power.
    {"costume notice", [](Driver& d) { d.Home(3), d.Press("ShopButton"), d.Press("CharButton7"); }},
    {"gems notice", [](Driver& d) { d.Home(3, 0), d.Press("PowerButton"); }},
    {"fire rate notice", [](Driver& d) { d.Home(3, 0), d.Press("FireRateButton"); }},
    {"gift", [](Driver& d) { OpenGift(d); }},
    {"gift prize",
     [](Driver& d) {
       OpenGift(d);
       d.Tap(0.5, 0.5);
       d.Step(2.0);
     }},
    // The local ad network's video, its close button up once the countdown ends.
    {"video ad",
     [](Driver& d) {
       d.Home(3);
       d.Press("EarnPurpleBoxButton");
       d.Step(6.0);
     }},
    // Level 3 is a bonus level the crowd wins running straight; with a video loaded the tripled offer shows.
    {"game over (win)", [](Driver& d) { d.Home(3), d.Start(), d.Finish("Win"); }},
    {"game over (loss)", [](Driver& d) { d.Home(5), d.Start(), d.Finish("Lose"); }},
};

// [x0, y0, x1, y1] in screen fractions to CSS pixels of this phone.
struct Box {
  double x0, y0, x1, y1;
  double w() const { return x1 - x0; }
  double h() const { return y1 - y0; }
};
Box Css(const json& r, const Phone& p) {
  const double w = p.width / p.dpr, h = p.height / p.dpr;
  return {r[0].get<double>() * w, r[1].get<double>() * h, r[2].get<double>() * w, r[3].get<double>() * h};
}
bool OnScreen(const Box& b, const Phone& p) {
  constexpr double e = 0.01;
  return b.x0 >= -e && b.y0 >= -e && b.x1 <= p.width / p.dpr + e && b.y1 <= p.height / p.dpr + e;
}
bool Overlap(const Box& a, const Box& b) {
  constexpr double e = 0.25;  // a quarter of a pixel: glyph boxes that only touch are apart
  return std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > e && std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > e;
}

// Inside, but for a pixel's rounding.
bool Holds(const Box& box, const Box& ink) {
  constexpr double e = 1.0;
  return ink.x0 >= box.x0 - e && ink.x1 <= box.x1 + e && ink.y0 >= box.y0 - e && ink.y1 <= box.y1 + e;
}

using Case = std::tuple<std::string, Phone, Screen>;
class Layout : public ::testing::TestWithParam<Case> {};

TEST_P(Layout, TargetsAndTextsAreBigEnoughApartAndOnScreen) {
  const auto& [language, phone, screen] = GetParam();
  Driver d(phone, language);
  screen.reach(d);
  if (HasFatalFailure()) return;
  const json w = d.Widgets();
  ASSERT_FALSE(w["texts"].empty());
  ASSERT_EQ(w["rects"].size(), w["widgets"].size());
  for (const auto& [name, r] : w["rects"].items()) {
    const Box b = Css(r, phone);
    EXPECT_GE(std::min(b.w(), b.h()), kMinTarget - 0.01)
        << name << " is " << b.w() << " x " << b.h() << " CSS px, too small to press";
    EXPECT_TRUE(OnScreen(b, phone)) << name << " is cut by the screen's edge";
  }
  const json& texts = w["texts"];
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const json& t = texts[i];
    const std::string what = t["name"].get<std::string>() + " '" + t["text"].get<std::string>() + "'";
    EXPECT_GE(t["height"].get<double>() / phone.dpr, kMinText - 0.01) << what << " is too small to read";
    const Box b = Css(t["rect"], phone);
    EXPECT_TRUE(OnScreen(b, phone)) << what << " is cut by the screen's edge";
    EXPECT_TRUE(Holds(Css(t["box"], phone), b)) << what << " does not fit its box";
    for (std::size_t k = i + 1; k < texts.size(); ++k)
      EXPECT_FALSE(Overlap(b, Css(texts[k]["rect"], phone)))
          << what << " lies over " << texts[k]["name"].get<std::string>() << " '"
          << texts[k]["text"].get<std::string>() << "'";
  }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  const auto& [language, phone, screen] = info.param;
  std::string name =
      language + "_" + std::to_string(phone.width) + "x" + std::to_string(phone.height) + "_" + screen.name;
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

// English, the source, on every phone; each translation on the smallest and the densest.
INSTANTIATE_TEST_SUITE_P(Phones, Layout,
                         ::testing::Combine(::testing::Values("en"), ::testing::ValuesIn(kPhones),
                                            ::testing::ValuesIn(kScreens)),
                         CaseName);
std::vector<std::string> Translations() {
  const auto& all = assets::ShippedLanguages();
  return {all.begin() + 1, all.end()};
}
INSTANTIATE_TEST_SUITE_P(Languages, Layout,
                         ::testing::Combine(::testing::ValuesIn(Translations()),
                                            ::testing::Values(kPhones[0], kPhones[3]), ::testing::ValuesIn(kScreens)),
                         CaseName);

}  // namespace
}  // namespace vexa
