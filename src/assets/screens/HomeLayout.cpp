#include <utility>

#include "assets/screens/Pulse.h"
#include "assets/screens/ScreenKit.h"
#include "assets/screens/ScreenParts.h"
#include "screens/PanelManager.h"
#include "screens/StartHint.h"
#include "screens/Tutorial.h"
#include "screens/TutorialSlider.h"

namespace vexa::assets::screens {

namespace {

constexpr float kUpgradeHeight = 290.f;

// Upgrade buttons stand in the bottom corners, either side of the start hint; the middle of the
// bottom band stays free for the press that starts the level.
void BuildUpgradeButton(Builder& b, vx::GameObject& home, const char* name, Vec2 corner, float lift, const char* caption,
                        const char* icon, std::function<void()> onClick, vx::Button*& button, vx::Label*& levelText,
                        vx::Label*& costText, vx::Image*& inner, vx::Image** freeBadge) {
  const Vec2 inset{corner.x < 0.5f ? 30.f : corner.x > 0.5f ? -30.f : 0.f, 44.f + lift};
  button = &b.Button(home, name, corner, inset, {250.f, kUpgradeHeight}, std::move(onClick), kCard, 44.f);
  vx::GameObject& o = button->gameObject();
  b.Label(o, "Caption", kTop, {0.f, -40.f}, {240.f, 52.f}, Id{caption}, 36.f, kInk);
  b.Image(o, "Icon", kCentre, {-56.f, 16.f}, {110.f, 110.f}, icon);
  // Far enough below the caption that accents and cedillas of the two lines stay apart.
  b.Label(o, "LevelCaption", kCentre, {50.f, 40.f}, {120.f, 44.f}, Id{"upgrade.level"}, 36.f, kInkSoft);
  levelText = &b.Label(o, "LevelText", kCentre, {50.f, -4.f}, {110.f, 76.f}, "1", 66.f, kInk);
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

}  // namespace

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
  vx::Label& tap = b.Label(hint, "Text", kTop, {0.f, -14.f}, {500.f, 100.f}, Id{"home.tap_to_play"}, 72.f);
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
  b.Label(pm.shopButton->gameObject(), "Text", kBottom, {0.f, -46.f}, {220.f, 56.f}, Id{"home.shop"}, 42.f);
  pm.shopButton->SetActive(false);

  pm.freeGiftButton = &b.Button(home, "FreeGiftButton", kTopRight, {-36.f, kSideY}, {170.f, 170.f},
                                Bind([](GameManager& g) { g.panelManager->OpenGiftPanel(); }), kGreen, 40.f);
  pm.freeGiftButton->pivot = {1.f, 1.f};
  vx::GameObject& gift = pm.freeGiftButton->gameObject();
  b.Image(gift, "GiftIcon", kCentre, {0.f, 6.f}, {130.f, 130.f}, "gift");
  pm.freeGiftText = &b.Label(gift, "FreeGiftText", kBottom, {0.f, -46.f}, {240.f, 56.f}, Id{"home.free_gift"}, 46.f, kYellow);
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
  BuildUpgradeButton(b, home, "PowerButton", {0.f, 0.f}, 0.f, "upgrade.power", "icon_power",
                     Bind([](GameManager& g) { g.panelManager->UpgradePowerLevelButtonClick(); }), pm.powerButton,
                     pm.powerButtonLevelText, pm.powerButtonUpgradeCostText, pm.powerButtonInnerImage,
                     &pm.powerButtonInnerFreeImage);
  BuildUpgradeButton(b, home, "HealthButton", {1.f, 0.f}, 0.f, "upgrade.health", "icon_health",
                     Bind([](GameManager& g) { g.panelManager->UpgradeHealthLevelButtonClick(); }), pm.healthButton,
                     pm.healthButtonLevelText, pm.healthButtonUpgradeCostText, pm.healthButtonInnerImage,
                     &pm.healthButtonInnerFreeImage);
  // Fire rate stands over power: both are about the shots.
  BuildUpgradeButton(b, home, "FireRateButton", {0.f, 0.f}, kUpgradeHeight + 24.f, "upgrade.fire_rate", "icon_firerate",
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

}  // namespace vexa::assets::screens
