#include "assets/screens/ScreenLayout.h"

#include <cmath>
#include <string>

#include "assets/look/GiftLook.h"
#include "assets/screens/FeedbackLayout.h"
#include "assets/look/Pictures.h"
#include "assets/look/Portraits.h"
#include "assets/sound/MusicTrack.h"
#include "assets/sound/SoundBank.h"
#include "platform/render/components/Label3D.h"
#include "game/GameManager.h"
#include "platform/render/collect/PictureSet.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ModelView.h"
#include "screens/CostumeManager.h"
#include "screens/GiftManager.h"
#include "screens/CrowdCounter.h"
#include "screens/Feedback.h"
#include "screens/Music.h"
#include "screens/PanelManager.h"
#include "screens/PauseMenu.h"
#include "screens/Settings.h"
#include "screens/StartHint.h"
#include "screens/Tutorial.h"
#include "screens/TutorialSlider.h"
#include "shared/LabelRanks.h"

namespace vexa::assets {

namespace {

using vx::Vec2;
using vx::Vec4;

constexpr Vec2 kTop{0.5f, 1.f};
constexpr Vec2 kBottom{0.5f, 0.f};
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kLeft{0.f, 0.5f};
constexpr Vec2 kRight{1.f, 0.5f};
constexpr Vec2 kTopLeft{0.f, 1.f};
constexpr Vec2 kTopRight{1.f, 1.f};
constexpr Vec2 kBottomRight{1.f, 0.f};

constexpr Vec4 kWhite{1.f, 1.f, 1.f, 1.f};
constexpr Vec4 kInk{0.14f, 0.16f, 0.32f, 1.f};
constexpr Vec4 kInkSoft{0.42f, 0.45f, 0.6f, 1.f};
constexpr Vec4 kYellow{1.f, 0.86f, 0.2f, 1.f};
constexpr Vec4 kGreen{0.26f, 0.78f, 0.36f, 1.f};
constexpr Vec4 kPurple{0.6f, 0.36f, 0.95f, 1.f};
constexpr Vec4 kRed{0.92f, 0.3f, 0.32f, 1.f};
constexpr Vec4 kCard{0.99f, 0.99f, 1.f, 1.f};
constexpr Vec4 kPill{0.06f, 0.08f, 0.2f, 0.5f};
constexpr Vec4 kSlate{0.22f, 0.27f, 0.46f, 1.f};

// The smallest target a finger hits surely: 48 CSS px on a 360 px wide phone, with a little to spare.
constexpr float kMinTarget = 150.f;

// Grows a button's target to at least kMinTarget each way around its centre; its own picture keeps
// the size it had, so the look stays and only the reach grows.
void Reach(vx::Button& b) {
  const Vec2 grow = glm::max(Vec2(kMinTarget) - b.sizeDelta, Vec2(0.f));
  b.anchoredPosition -= (Vec2(0.5f) - b.pivot) * grow;
  b.sizeDelta += grow;
  if (auto* img = b.gameObject().GetComponent<vx::Image>()) img->sizeDelta -= grow;
}

// Runs a press handler on the live game; the screens never outlive their GameManager.
template <class F>
std::function<void()> Bind(F f) {
  return [f] {
    if (GameManager::Current) f(*GameManager::Current);
  };
}

// Breathes a label's size in real time, so the eye finds it.
class Pulse : public vx::Behaviour {
 public:
  vx::Label* label = nullptr;
  float size = 60.f;
  void Update() override {
    if (!label) return;
    const float t = static_cast<float>(scene().clock().RealSeconds());
    label->fontSize = size * (1.f + 0.05f * std::sin(t * 4.f));
  }
};

class Builder {
 public:
  explicit Builder(vx::Scene& s) : scene_(s) {}

  vx::GameObject& Object(vx::GameObject& parent, const std::string& name) {
    return scene_.CreateObject(name, &parent.transform());
  }

  vx::Panel& Panel(vx::GameObject& parent, const std::string& name, Vec4 color = Vec4(0.f)) {
    auto& p = Object(parent, name).AddComponent<vx::Panel>();
    p.Stretch();
    p.color = color;
    return p;
  }

  vx::Panel& Box(vx::GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Vec4 color,
                 float radius) {
    auto& p = Object(parent, name).AddComponent<vx::Panel>();
    p.Place(anchor, pos, size);
    p.color = color;
    p.cornerRadius = radius;
    return p;
  }

  vx::Label& Label(vx::GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                   std::string text, float fontSize = 60.f, Vec4 color = kWhite) {
    auto& l = Object(parent, name).AddComponent<vx::Label>();
    l.Place(anchor, pos, size);
    l.text = std::move(text);
    l.fontSize = fontSize;
    l.color = color;
    return l;
  }

  vx::Image& Image(vx::GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                   std::string picture, Vec4 color = kWhite) {
    auto& i = Object(parent, name).AddComponent<vx::Image>();
    i.Place(anchor, pos, size);
    i.picture = std::move(picture);
    i.color = color;
    return i;
  }

  // A round badge: a white rim round a coloured disc.
  vx::Image& Disc(vx::GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, float size, Vec4 color) {
    vx::Image& rim = Image(parent, name + "Rim", anchor, pos, {size + 14.f, size + 14.f}, "", kWhite);
    rim.cornerRadius = (size + 14.f) * 0.5f;
    vx::Image& disc = Image(parent, name, anchor, pos, {size, size}, "", color);
    disc.cornerRadius = size * 0.5f;
    return disc;
  }

  // A button with its own image (the one tints apply to).
  vx::Button& Button(vx::GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                     std::function<void()> onClick, Vec4 color, float radius = 36.f) {
    vx::GameObject& o = Object(parent, name);
    auto& b = o.AddComponent<vx::Button>();
    b.Place(anchor, pos, size);
    b.onClick = std::move(onClick);
    auto& img = o.AddComponent<vx::Image>();
    img.Stretch();
    img.color = color;
    img.cornerRadius = radius;
    return b;
  }

  vx::Scene& scene() { return scene_; }

 private:
  vx::Scene& scene_;
};

void BuildMaster(Builder& b, vx::GameObject& canvas, PanelManager& pm) {
  vx::Panel& master = b.Panel(canvas, "MasterPanel");
  pm.MasterPanel = &master.gameObject();
  vx::GameObject& m = master.gameObject();

  // Level progress: this level's badge, the bar, the next level's badge.
  constexpr float kBarY = -150.f;
  b.Box(m, "LevelSliderRim", kTop, {0.f, kBarY}, {536.f, 60.f}, Vec4(1.f, 1.f, 1.f, 0.9f), 30.f);
  vx::GameObject& bar = b.Object(m, "LevelSlider");
  pm.levelSlider = &bar.AddComponent<vx::Slider>();
  pm.levelSlider->Place(kTop, {0.f, kBarY}, {520.f, 44.f});
  pm.levelSlider->backColor = {0.16f, 0.2f, 0.38f, 1.f};
  pm.levelSlider->fillColor = {1.f, 0.8f, 0.18f, 1.f};
  b.Disc(m, "LevelFromBadge", kTop, {-320.f, kBarY}, 112.f, kGreen);
  b.Disc(m, "LevelToBadge", kTop, {320.f, kBarY}, 112.f, kSlate);
  pm.levelFromText = &b.Label(m, "LevelFromText", kTop, {-320.f, kBarY}, {112.f, 112.f}, "1", 60.f);
  pm.levelToText = &b.Label(m, "LevelToText", kTop, {320.f, kBarY}, {112.f, 112.f}, "2", 60.f);

  vx::Panel& gems = b.Box(m, "GemCounter", kTopRight, {-28.f, -36.f}, {270.f, 84.f}, kPill, 42.f);
  gems.pivot = {1.f, 1.f};
  pm.gemCountText = &b.Label(gems.gameObject(), "GemCountText", kCentre, {0.f, 0.f}, {250.f, 84.f}, "<sprite=0>0", 56.f);

  // The caption sits on a ribbon drawn by the same object, so they show and hide together.
  vx::GameObject& bonus = b.Object(m, "BonusLevelText");
  auto& ribbon = bonus.AddComponent<vx::Image>();
  // Between the shop and gift buttons, clear of both.
  ribbon.Place(kTop, {0.f, -300.f}, {600.f, 130.f});
  ribbon.picture = "banner_win";
  ribbon.color = kPurple;
  pm.BonusLevelText = &bonus.AddComponent<vx::Label>();
  pm.BonusLevelText->Place(kCentre, {0.f, 10.f}, {520.f, 100.f});
  pm.BonusLevelText->text = "BONUS LEVEL";
  pm.BonusLevelText->fontSize = 58.f;
  pm.BonusLevelText->color = kYellow;
  pm.BonusLevelText->SetActive(false);
}

constexpr float kUpgradeHeight = 290.f;

// Upgrade buttons stand in the bottom corners, either side of the start hint; the middle of the
// bottom band stays free for the press that starts the level.
void BuildUpgradeButton(Builder& b, vx::GameObject& home, const char* name, Vec2 corner, float lift, const char* caption,
                        const char* icon, std::function<void()> onClick, vx::Button*& button, vx::Label*& levelText,
                        vx::Label*& costText, vx::Image*& inner, vx::Image** freeBadge) {
  const Vec2 inset{corner.x < 0.5f ? 30.f : corner.x > 0.5f ? -30.f : 0.f, 44.f + lift};
  button = &b.Button(home, name, corner, inset, {250.f, kUpgradeHeight}, std::move(onClick), kCard, 44.f);
  vx::GameObject& o = button->gameObject();
  b.Label(o, "Caption", kTop, {0.f, -40.f}, {240.f, 52.f}, caption, 36.f, kInk);
  b.Image(o, "Icon", kCentre, {-56.f, 16.f}, {110.f, 110.f}, icon);
  b.Label(o, "LevelCaption", kCentre, {50.f, 46.f}, {120.f, 44.f}, "LEVEL", 36.f, kInkSoft);
  levelText = &b.Label(o, "LevelText", kCentre, {50.f, 2.f}, {110.f, 76.f}, "1", 66.f, kInk);
  // The cost sits on the image the game tints by whether the gems suffice.
  inner = &b.Image(o, "InnerImage", kBottom, {0.f, 18.f}, {218.f, 76.f}, "", PanelManager::kAffordable);
  inner->cornerRadius = 40.f;
  costText = &b.Label(o, "UpgradeCostText", kBottom, {0.f, 18.f}, {218.f, 76.f}, "0 <sprite=0>", 44.f);
  if (freeBadge) {
    // Centred on the card's top corner that faces the middle, so the caption stays clear.
    const bool left = corner.x < 0.5f;
    *freeBadge = &b.Image(o, "InnerFreeImage", left ? kTopRight : kTopLeft, {0.f, 0.f},
                          {88.f, 88.f}, "free_ad_badge");
    (*freeBadge)->pivot = {0.5f, 0.5f};
    (*freeBadge)->SetActive(false);
  }
}

void BuildHome(Builder& b, vx::GameObject& canvas, PanelManager& pm) {
  vx::GameObject& home = b.Panel(canvas, "HomePanel").gameObject();
  pm.HomePanel = &home;

  // The hint sits where the press that starts the level has to land, and shows that place: a
  // faint band from the bottom up to where a press no longer starts. It is a caption, not a
  // button one can press: the press goes through to the road.
  pm.continueButton = &b.Button(home, "ContinueButton", kBottom, {0.f, 0.f}, {1040.f, 400.f}, nullptr,
                                Vec4(1.f, 1.f, 1.f, 0.1f), 48.f);
  pm.continueButton->interactable = false;
  vx::GameObject& hint = pm.continueButton->gameObject();
  hint.AddComponent<StartHint>().area = pm.continueButton;
  // Narrow enough to stand between the upgrade buttons.
  vx::Label& tap = b.Label(hint, "Text", kTop, {0.f, -14.f}, {500.f, 100.f}, "TAP TO PLAY", 72.f);
  auto& pulse = hint.AddComponent<Pulse>();
  pulse.label = &tap;
  pulse.size = tap.fontSize;
  b.Image(hint, "Swipe", kBottom, {0.f, 176.f}, {420.f, 92.f}, "swipe", Vec4(1.f, 1.f, 1.f, 0.85f));
  // The drag hint: the hand sweeps across the middle of the road, its tip under the arrows.
  b.Image(hint, "Image", kBottom, {0.f, 6.f}, {170.f, 170.f}, "hand");
  auto& slider = hint.AddComponent<TutorialSlider>();
  slider.oneSideRange = 150.f;
  slider.handTouchPointOffset = 0.f;
  slider.speed = 300.f;

  constexpr float kSideY = -270.f;
  pm.shopButton = &b.Button(home, "ShopButton", kTopLeft, {36.f, kSideY}, {170.f, 170.f},
                            Bind([](GameManager& g) { g.panelManager->OpenShopPanel(); }), kPurple, 40.f);
  pm.shopButton->pivot = {0.f, 1.f};
  b.Image(pm.shopButton->gameObject(), "ShopIcon", kCentre, {0.f, 4.f}, {126.f, 126.f}, "shop");
  b.Label(pm.shopButton->gameObject(), "Text", kBottom, {0.f, -46.f}, {220.f, 56.f}, "SHOP", 42.f);
  pm.shopButton->SetActive(false);

  pm.freeGiftButton = &b.Button(home, "FreeGiftButton", kTopRight, {-36.f, kSideY}, {170.f, 170.f},
                                Bind([](GameManager& g) { g.panelManager->OpenGiftPanel(); }), kGreen, 40.f);
  pm.freeGiftButton->pivot = {1.f, 1.f};
  vx::GameObject& gift = pm.freeGiftButton->gameObject();
  b.Image(gift, "GiftIcon", kCentre, {0.f, 6.f}, {130.f, 130.f}, "gift");
  pm.freeGiftText = &b.Label(gift, "FreeGiftText", kBottom, {0.f, -46.f}, {240.f, 56.f}, "FREE!", 46.f, kYellow);
  pm.freeGiftTimerText = &b.Label(gift, "FreeGiftTimerText", kBottom, {0.f, -46.f}, {240.f, 56.f}, "00:05:00", 40.f);
  pm.freeGiftText->SetActive(false);
  pm.freeGiftButton->SetActive(false);

  pm.earnPurpleBoxButton =
      &b.Button(home, "EarnPurpleBoxButton", kTopLeft, {36.f, kSideY - 260.f}, {170.f, 170.f},
                Bind([](GameManager& g) { g.panelManager->EarnPurpleBoxButtonClick(); }), kPurple, 40.f);
  pm.earnPurpleBoxButton->pivot = {0.f, 1.f};
  vx::GameObject& earn = pm.earnPurpleBoxButton->gameObject();
  b.Image(earn, "BoxIcon", kCentre, {-12.f, 12.f}, {110.f, 110.f}, "purple_box");
  b.Image(earn, "VideoIcon", kBottomRight, {-8.f, 8.f}, {70.f, 70.f}, "video").pivot = {1.f, 0.f};
  b.Label(earn, "Text", kBottom, {0.f, -46.f}, {240.f, 56.f}, "+100", 42.f);
  pm.earnPurpleBoxButton->SetActive(false);

  // Shown by the first refresh, which gives them their real levels and prices.
  BuildUpgradeButton(b, home, "PowerButton", {0.f, 0.f}, 0.f, "POWER", "icon_power",
                     Bind([](GameManager& g) { g.panelManager->UpgradePowerLevelButtonClick(); }), pm.powerButton,
                     pm.powerButtonLevelText, pm.powerButtonUpgradeCostText, pm.powerButtonInnerImage,
                     &pm.powerButtonInnerFreeImage);
  BuildUpgradeButton(b, home, "HealthButton", {1.f, 0.f}, 0.f, "HEALTH", "icon_health",
                     Bind([](GameManager& g) { g.panelManager->UpgradeHealthLevelButtonClick(); }), pm.healthButton,
                     pm.healthButtonLevelText, pm.healthButtonUpgradeCostText, pm.healthButtonInnerImage,
                     &pm.healthButtonInnerFreeImage);
  // Fire rate stands over power: both are about the shots.
  BuildUpgradeButton(b, home, "FireRateButton", {0.f, 0.f}, kUpgradeHeight + 24.f, "FIRE RATE", "icon_firerate",
                     Bind([](GameManager& g) { g.panelManager->UpgradeFireRateLevelButtonClick(); }),
                     pm.firerateButton, pm.firerateButtonLevelText, pm.firerateButtonUpgradeCostText,
                     pm.firerateButtonInnerImage, nullptr);
  pm.powerButton->SetActive(false);
  pm.healthButton->SetActive(false);
  pm.firerateButton->SetActive(false);

  // Last, so the pointer lies over the buttons it points at; its tip is the picture's top-left.
  vx::GameObject& pointer = b.Object(home, "TutorialPointer");
  auto& frame = pointer.AddComponent<vx::Image>();
  frame.Place({0.f, 0.f}, {0.16f, 1.f}, {0.f, 0.f}, {170.f, 170.f});
  auto& tutorial = pointer.AddComponent<Tutorial>();
  tutorial.sprite1 = "tap_up";
  tutorial.sprite2 = "tap_down";
  tutorial.tipOffset = {62.f, 62.f};
}

void BuildShop(Builder& b, vx::GameObject& canvas, PanelManager& pm) {
  vx::GameObject& shop = b.Panel(canvas, "ShopPanel").gameObject();
  pm.ShopPanel = &shop;
  b.Label(shop, "Title", kTop, {0.f, -120.f}, {800.f, 110.f}, "COSTUMES", 92.f, kYellow);
  vx::Panel& boxes = b.Box(shop, "PurpleBoxCounter", kTop, {0.f, -240.f}, {330.f, 96.f}, kPill, 48.f);
  b.Image(boxes.gameObject(), "PurpleBoxIcon", kLeft, {56.f, 0.f}, {84.f, 84.f}, "purple_box");
  pm.PurpleBoxCountText =
      &b.Label(boxes.gameObject(), "PurpleBoxCountText", kCentre, {36.f, 0.f}, {220.f, 90.f}, "0", 60.f);
  b.Label(shop, "Price", kTop, {0.f, -330.f}, {900.f, 60.f}, "EACH NEW LOOK: 200", 40.f, Vec4(1.f, 1.f, 1.f, 0.85f));

  // Only the costume buttons may be children of the content: the shop collects them by position.
  auto& content = b.Object(shop, "ShopContent").AddComponent<vx::Panel>();
  content.Place(kTop, {0.f, -366.f}, {900.f, 1280.f});
  content.pivot = {0.5f, 1.f};
  content.color = {1.f, 1.f, 1.f, 0.12f};
  content.cornerRadius = 48.f;
  pm.shopContentBoxObject = &content.gameObject();
  // Six rows of four, centred on their cells, all inside the content box.
  constexpr int kColumns = 4;
  constexpr float kCell = 204.f;
  for (int i = 0; i < PanelManager::kCostumeButtons; ++i) {
    const int id = i + 1;
    const float x = (static_cast<float>(i % kColumns) - 1.5f) * kCell;
    const float y = -kCell * 0.5f - 22.f - static_cast<float>(i / kColumns) * kCell;
    vx::Button& btn = b.Button(content.gameObject(), "CharButton" + std::to_string(id), kTop, {x, y}, {184.f, 184.f},
                               Bind([id](GameManager& g) { g.panelManager->UnlockChar(id); }),
                               PanelManager::kCostumeNormal, 36.f);
    btn.pivot = kCentre;
    vx::GameObject& o = btn.gameObject();
    b.Image(o, "InnerImageGreen", kCentre, {0.f, 0.f}, {160.f, 160.f}, "", PanelManager::kAffordable).cornerRadius = 28.f;
    b.Image(o, "InnerImageGray", kCentre, {0.f, 0.f}, {160.f, 160.f}, "", PanelManager::kUnaffordable).cornerRadius =
        28.f;
    // The look shows whether or not it is owned; the shop dims it while locked.
    vx::GameObject& look = b.Object(o, "CharImage");
    auto& portrait = look.AddComponent<vx::ModelView>();
    portrait.Place(kCentre, {0.f, 8.f}, {170.f, 170.f});
    look::KeepStageWithPanel(canvas, look::ShowCostumePortrait(b.scene(), portrait, id), shop);
    vx::Image& lock = b.Image(o, "LockImage", kTopRight, {-4.f, -4.f}, {54.f, 54.f}, "lock");
    lock.pivot = {1.f, 1.f};
    vx::Panel& tag = b.Box(o, "PriceTag", kBottom, {0.f, 10.f}, {150.f, 50.f}, kPill, 25.f);
    b.Label(tag.gameObject(), "PriceText", kCentre, {-22.f, 0.f}, {100.f, 50.f},
            std::to_string(CostumeManager::costumePrice), 36.f, kWhite);
    b.Image(tag.gameObject(), "PriceIcon", kRight, {-22.f, 0.f}, {38.f, 38.f}, "purple_box");
  }
  // Leaving the shop rebuilds the level, which brings the master panel back.
  vx::Button& back = b.Button(shop, "ShopCloseButton", kBottom, {0.f, 50.f}, {420.f, kMinTarget},
                              Bind([](GameManager& g) { g.ResetScene(); }), kGreen, 44.f);
  b.Label(back.gameObject(), "Text", kCentre, {0.f, 0.f}, {420.f, kMinTarget}, "BACK", 64.f);
}

void BuildGift(Builder& b, vx::GameObject& canvas, PanelManager& pm, GiftManager& gm) {
  vx::GameObject& panel = b.Panel(canvas, "GiftPanel").gameObject();
  pm.GiftPanel = &panel;
  // Below the bonus level's ribbon, which stays up on the master panel.
  b.Label(panel, "Title", kTop, {0.f, -420.f}, {900.f, 120.f}, "FREE GIFT!", 100.f, kYellow);
  vx::Image& glow = b.Image(panel, "Glow", kCentre, {0.f, 30.f}, {620.f, 620.f}, "", Vec4(1.f, 0.95f, 0.6f, 0.16f));
  glow.cornerRadius = 310.f;
  gm.openText = &b.Label(panel, "OpenText", kCentre, {0.f, -440.f}, {900.f, 100.f}, "TAP TO OPEN!", 76.f, kWhite);
  gm.continueText =
      &b.Label(panel, "ContinueText", kCentre, {0.f, -440.f}, {900.f, 100.f}, "TAP TO CONTINUE", 76.f, kWhite);
  // The box itself is a 3D model on the screen.
  vx::GameObject& model = b.Object(panel, "GiftModel");
  auto& view = model.AddComponent<vx::ModelView>();
  view.Place(kCentre, {0.f, 10.f}, {1000.f, 1000.f});
  look::BuildGiftStage(b.scene(), gm, view, panel);
  gm.prizeText = &b.Label(panel, "PrizeText", kCentre, {-50.f, 250.f}, {420.f, 150.f}, "+250", 130.f, kYellow);
  gm.prizeText->SetActive(false);
  b.Image(gm.prizeText->gameObject(), "PrizeIcon", kRight, {70.f, 0.f}, {120.f, 120.f}, "purple_box");
}

// A button covering the whole screen with no action: laid first on a modal screen, it takes the
// presses that miss the screen's own buttons, so none reaches the road.
void Blocker(Builder& b, vx::GameObject& panel) {
  vx::GameObject& o = b.Object(panel, "Blocker");
  o.AddComponent<vx::Button>().Stretch();
}

// A round icon button with a caption under it.
vx::Button& IconButton(Builder& b, vx::GameObject& parent, const char* name, Vec2 anchor, Vec2 pos, const char* icon,
                       std::function<void()> onClick, Vec4 color) {
  vx::Button& btn = b.Button(parent, name, anchor, pos, {130.f, 130.f}, std::move(onClick), color, 65.f);
  b.Image(btn.gameObject(), "Icon", kCentre, {0.f, 0.f}, {92.f, 92.f}, icon);
  return btn;
}

// A row of the settings screen: its name on the left, an ON/OFF switch on the right.
void SettingRow(Builder& b, vx::GameObject& card, const char* name, const char* caption, float y,
                std::function<void()> onToggle, vx::Label*& state, vx::Image*& knob) {
  vx::Panel& row = b.Box(card, name, kTop, {0.f, y}, {720.f, 130.f}, Vec4(0.93f, 0.95f, 1.f, 1.f), 36.f);
  vx::Label& text = b.Label(row.gameObject(), "Caption", kLeft, {40.f, 0.f}, {380.f, 90.f}, caption, 52.f, kInk);
  text.pivot = {0.f, 0.5f};
  text.align = vx::TextAlign::Left;
  vx::Button& toggle = b.Button(row.gameObject(), std::string(name) + "Toggle", kRight, {-30.f, 0.f}, {210.f, 96.f},
                                std::move(onToggle), Settings::kOn, 48.f);
  toggle.pivot = {1.f, 0.5f};
  Reach(toggle);
  knob = toggle.gameObject().GetComponent<vx::Image>();
  state = &b.Label(toggle.gameObject(), "State", kCentre, {0.f, 0.f}, {210.f, 96.f}, "ON", 50.f);
}

void BuildPauseAndSettings(Builder& b, vx::GameObject& canvas, PanelManager& pm, PauseMenu& pause, Settings& settings) {
  // Both live on the canvas with the buttons that call them.
  PauseMenu* menu = &pause;
  auto withPause = [menu](void (PauseMenu::*f)()) { return [menu, f] { (menu->*f)(); }; };
  // The pause button shows only during a run, on the master panel beside the level bar.
  pause.pauseButton = &IconButton(b, *pm.MasterPanel, "PauseButton", kTopLeft, {30.f, -30.f}, "pause",
                                  withPause(&PauseMenu::Pause), kSlate);
  pause.pauseButton->pivot = {0.f, 1.f};
  Reach(*pause.pauseButton);
  pause.pauseButton->SetActive(false);
  vx::Button& gear = IconButton(b, *pm.HomePanel, "SettingsButton", kTopLeft, {30.f, -30.f}, "gear",
                                withPause(&PauseMenu::OpenSettings), kSlate);
  gear.pivot = {0.f, 1.f};
  Reach(gear);

  vx::GameObject& paused = b.Panel(canvas, "PausePanel", Vec4(0.04f, 0.06f, 0.18f, 0.72f)).gameObject();
  pause.PausePanel = &paused;
  Blocker(b, paused);
  b.Label(paused, "Title", kCentre, {0.f, 330.f}, {900.f, 140.f}, "PAUSED", 120.f, kYellow);
  vx::Button& resume = b.Button(paused, "ResumeButton", kCentre, {0.f, 40.f}, {560.f, 170.f},
                                withPause(&PauseMenu::Resume), kGreen, 52.f);
  b.Label(resume.gameObject(), "Text", kCentre, {0.f, 0.f}, {560.f, 170.f}, "RESUME", 76.f);
  vx::Button& toSettings = b.Button(paused, "PauseSettingsButton", kCentre, {0.f, -180.f}, {560.f, 150.f},
                                    withPause(&PauseMenu::OpenSettings), kSlate, 52.f);
  b.Label(toSettings.gameObject(), "Text", kCentre, {0.f, 0.f}, {560.f, 150.f}, "SETTINGS", 64.f);
  paused.SetActive(false);

  vx::GameObject& panel = b.Panel(canvas, "SettingsPanel", Vec4(0.04f, 0.06f, 0.18f, 0.72f)).gameObject();
  settings.SettingsPanel = &panel;
  Blocker(b, panel);
  vx::Panel& card = b.Box(panel, "Card", kCentre, {0.f, 60.f}, {840.f, 920.f}, kCard, 48.f);
  vx::GameObject& c = card.gameObject();
  b.Label(c, "Title", kTop, {0.f, -80.f}, {800.f, 100.f}, "SETTINGS", 80.f, kInk);
  Settings* sets = &settings;
  auto withSettings = [sets](void (Settings::*f)()) { return [sets, f] { (sets->*f)(); }; };
  SettingRow(b, c, "Sound", "SOUND", -230.f, withSettings(&Settings::ToggleSound), settings.soundText,
             settings.soundSwitch);
  SettingRow(b, c, "Music", "MUSIC", -390.f, withSettings(&Settings::ToggleMusic), settings.musicText,
             settings.musicSwitch);
  SettingRow(b, c, "Vibration", "VIBRATION", -550.f, withSettings(&Settings::ToggleVibration),
             settings.vibrationText, settings.vibrationSwitch);
  vx::Button& done = b.Button(c, "SettingsCloseButton", kBottom, {0.f, 50.f}, {420.f, kMinTarget},
                              withSettings(&Settings::Close), kGreen, 44.f);
  b.Label(done.gameObject(), "Text", kCentre, {0.f, 0.f}, {420.f, kMinTarget}, "DONE", 64.f);
  panel.SetActive(false);
}

void BuildGameOver(Builder& b, vx::GameObject& canvas, PanelManager& pm) {
  vx::GameObject& go = b.Panel(canvas, "GameOverPanel").gameObject();
  pm.GameOverPanel = &go;

  // The confetti lies behind the title so it never covers the words.
  pm.GameOverWinFXObject = &b.Image(go, "WinFX", kTop, {0.f, -80.f}, {1080.f, 500.f}, "confetti").gameObject();
  vx::Image& win = b.Image(go, "WinBanner", kTop, {0.f, -250.f}, {1020.f, 204.f}, "banner_win", kGreen);
  pm.levelCompleteText = &b.Label(win.gameObject(), "LevelCompleteText", kCentre, {0.f, 16.f}, {780.f, 120.f}, "", 64.f);
  vx::Image& lose = b.Image(go, "LoseBanner", kTop, {0.f, -250.f}, {1020.f, 204.f}, "banner_lose", kRed);
  pm.levelFailedText = &b.Label(lose.gameObject(), "LevelFailedText", kCentre, {0.f, 16.f}, {780.f, 120.f}, "", 72.f);

  // What the level brought in, one row a source.
  vx::Panel& card = b.Box(go, "RewardCard", kTop, {0.f, -490.f}, {900.f, 780.f}, kCard, 48.f);
  card.pivot = {0.5f, 1.f};
  vx::GameObject& c = card.gameObject();
  b.Label(c, "Title", kTop, {0.f, -62.f}, {800.f, 70.f}, "REWARDS", 54.f, kInk);
  struct Row {
    const char* name;
    const char* caption;
    const char* picture;
    vx::Label** count;
    vx::Label** gems;
  };
  const Row rows[] = {
      {"Police", "RUNNERS", "police", &pm.policeEarnedCountText, &pm.policeEarnedGemText},
      {"Enemy", "ENEMIES", "enemy", &pm.enemyEarnedCountText, &pm.enemyEarnedGemText},
      {"Bin", "BINS", "bin", &pm.binEarnedCountText, &pm.binEarnedGemText},
      {"Box", "BOXES", "box", &pm.boxEarnedCountText, &pm.boxEarnedGemText},
      {"PurpleBox", "PURPLE BOXES", "purple_box", &pm.purpleBoxEarnedCountText, &pm.purpleBoxEarnedBoxText},
  };
  float y = -170.f;
  int n = 0;
  for (const Row& r : rows) {
    vx::Panel& row = b.Box(c, std::string(r.name) + "Row", kTop, {0.f, y}, {840.f, 112.f},
                           n % 2 ? Vec4(0.f) : Vec4(0.93f, 0.95f, 1.f, 1.f), 30.f);
    vx::GameObject& ro = row.gameObject();
    b.Image(ro, "Icon", kLeft, {22.f, 0.f}, {96.f, 96.f}, r.picture);
    vx::Label& name = b.Label(ro, "Caption", kLeft, {138.f, 0.f}, {330.f, 80.f}, r.caption, 38.f, kInk);
    name.pivot = {0.f, 0.5f};
    name.align = vx::TextAlign::Left;
    *r.count = &b.Label(ro, std::string(r.name) + "EarnedCountText", kCentre, {110.f, 0.f}, {160.f, 80.f}, "x0", 44.f,
                        kInkSoft);
    const bool purple = r.picture == std::string("purple_box");
    *r.gems = &b.Label(ro, std::string(r.name) + (purple ? "EarnedBoxText" : "EarnedGemText"), kRight,
                       {purple ? -100.f : -34.f, 0.f}, {240.f, 80.f}, "0", 50.f, kInk);
    (*r.gems)->pivot = {1.f, 0.5f};
    (*r.gems)->align = vx::TextAlign::Right;
    if (purple) b.Image(ro, "BoxIcon", kRight, {-34.f, 0.f}, {60.f, 60.f}, "purple_box");
    y -= 118.f;
    ++n;
  }

  pm.take3GemButton = &b.Button(go, "Take3GemButton", kBottom, {0.f, 440.f}, {660.f, 180.f},
                                Bind([](GameManager& g) { g.panelManager->TakeGemsButtonClick(3); }), kPurple, 52.f);
  vx::GameObject& x3 = pm.take3GemButton->gameObject();
  b.Image(x3, "VideoIcon", kLeft, {80.f, 0.f}, {100.f, 100.f}, "video");
  b.Label(x3, "Caption", kCentre, {50.f, 38.f}, {480.f, 60.f}, "GET x3", 48.f, kYellow);
  pm.takex3GemsButtonText =
      &b.Label(x3, "Takex3GemsButtonText", kCentre, {50.f, -30.f}, {480.f, 80.f}, "<sprite=0> 0", 66.f);
  pm.takeGemButton = &b.Button(go, "TakeGemButton", kBottom, {0.f, 200.f}, {560.f, 170.f},
                               Bind([](GameManager& g) { g.panelManager->TakeGemsButtonClick(1); }), kGreen, 52.f);
  vx::GameObject& take = pm.takeGemButton->gameObject();
  b.Label(take, "Caption", kCentre, {0.f, 40.f}, {500.f, 56.f}, "COLLECT", 44.f);
  pm.takeGemsButtonText = &b.Label(take, "TakeGemsButtonText", kCentre, {0.f, -24.f}, {500.f, 90.f}, "<sprite=0> 0", 70.f);
}

}  // namespace

vx::Canvas& BuildScreens(vx::Scene& scene, PanelManager& pm, GiftManager& gift) {
  Builder b(scene);
  vx::GameObject& root = scene.CreateObject("Canvas");
  root.AddComponent<vx::Panel>().Stretch();
  auto& canvas = root.AddComponent<vx::Canvas>();
  look::UsePictures(root.AddComponent<vx::PictureSet>());

  // Children in drawing order: later ones lie on top.
  BuildMaster(b, root, pm);
  BuildHome(b, root, pm);
  vx::Panel& upgrade = b.Panel(root, "UpgradePanel");
  pm.UpgradePanel = &upgrade.gameObject();
  vx::Panel& fade = b.Panel(root, "FadePanel", Vec4(0.04f, 0.06f, 0.18f, 0.72f));
  pm.FadePanel = &fade.gameObject();
  BuildShop(b, root, pm);
  BuildGift(b, root, pm, gift);
  BuildGameOver(b, root, pm);
  // Pause and settings lie over everything, the game-over screen included.
  auto& settings = root.AddComponent<Settings>();
  auto& pause = root.AddComponent<PauseMenu>();
  pause.settings = &settings;
  BuildPauseAndSettings(b, root, pm, pause, settings);
  BuildFeedbackWidgets(scene, root, pm);
  auto& feedback = root.AddComponent<Feedback>();
  feedback.settings = &settings;
  feedback.canvas = &canvas;
  LoadSounds(feedback);
  auto& music = root.AddComponent<Music>();
  music.settings = &settings;
  music.pause = &pause;
  music.track = &MusicTrack;

  // The crowd's number, in the world over the runners' heads.
  vx::GameObject& counter = scene.CreateObject("CrowdCounter");
  auto& count = counter.AddComponent<vx::Label3D>();
  count.size = 1.1f;
  count.billboard = true;
  count.color = {1.f, 1.f, 1.f, 1.f};
  count.outline = {0.1f, 0.12f, 0.3f, 0.9f};
  // A badge of the runners' own blue, drawn over the scene: beside a gate's "+3" it reads as a
  // number of its own, never as more digits of the gate's; for the moment it would cover a gate's
  // value, just before the crowd goes through, it steps aside.
  count.plate = {0.14f, 0.32f, 0.86f, 0.95f};
  count.onTop = true;
  count.yieldRank = kRankCrowdCount;
  counter.AddComponent<CrowdCounter>().label = &count;

  for (vx::GameObject* p : {pm.UpgradePanel, pm.FadePanel, pm.ShopPanel, pm.GiftPanel, pm.GameOverPanel})
    p->SetActive(false);
  return canvas;
}

}  // namespace vexa::assets
