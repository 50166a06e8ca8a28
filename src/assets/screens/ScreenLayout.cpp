#include "assets/screens/ScreenLayout.h"

#include <string>

#include "game/GameManager.h"
#include "platform/ui/Canvas.h"
#include "screens/CostumeManager.h"
#include "screens/GiftManager.h"
#include "screens/PanelManager.h"

namespace vexa::assets {

namespace {

using vx::Vec2;
using vx::Vec4;

constexpr Vec2 kTop{0.5f, 1.f};
constexpr Vec2 kBottom{0.5f, 0.f};
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kTopLeft{0.f, 1.f};
constexpr Vec2 kTopRight{1.f, 1.f};

constexpr Vec4 kWhite{1.f, 1.f, 1.f, 1.f};
constexpr Vec4 kYellow{1.f, 0.86f, 0.2f, 1.f};
constexpr Vec4 kButtonBlue{0.2f, 0.55f, 0.95f, 1.f};
constexpr Vec4 kButtonGreen{0.3f, 0.8f, 0.3f, 1.f};
constexpr Vec4 kButtonPurple{0.6f, 0.35f, 0.9f, 1.f};
constexpr Vec4 kCard{0.12f, 0.16f, 0.3f, 0.92f};

// Runs a press handler on the live game; the screens never outlive their GameManager.
template <class F>
std::function<void()> Bind(F f) {
  return [f] {
    if (GameManager::Current) f(*GameManager::Current);
  };
}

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

  // A button with its own image (the one tints apply to).
  vx::Button& Button(vx::GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                     std::function<void()> onClick, Vec4 color = kButtonBlue) {
    vx::GameObject& o = Object(parent, name);
    auto& b = o.AddComponent<vx::Button>();
    b.Place(anchor, pos, size);
    b.onClick = std::move(onClick);
    auto& img = o.AddComponent<vx::Image>();
    img.Stretch();
    img.color = color;
    img.cornerRadius = 24.f;
    return b;
  }

 private:
  vx::Scene& scene_;
};

void BuildMaster(Builder& b, vx::GameObject& canvas, PanelManager& pm) {
  vx::Panel& master = b.Panel(canvas, "MasterPanel");
  pm.MasterPanel = &master.gameObject();
  vx::GameObject& m = master.gameObject();
  vx::GameObject& bar = b.Object(m, "LevelSlider");
  pm.levelSlider = &bar.AddComponent<vx::Slider>();
  pm.levelSlider->Place(kTop, {0.f, -170.f}, {560.f, 44.f});
  pm.levelFromText = &b.Label(m, "LevelFromText", kTop, {-350.f, -170.f}, {110.f, 110.f}, "1", 64.f);
  pm.levelToText = &b.Label(m, "LevelToText", kTop, {350.f, -170.f}, {110.f, 110.f}, "2", 64.f);
  pm.gemCountText = &b.Label(m, "GemCountText", kTopRight, {-40.f, -60.f}, {360.f, 80.f}, "<sprite=0>0", 56.f);
  pm.gemCountText->pivot = {1.f, 1.f};
  pm.gemCountText->align = vx::TextAlign::Right;
  pm.BonusLevelText = &b.Label(m, "BonusLevelText", kTop, {0.f, -260.f}, {700.f, 90.f}, "BONUS LEVEL", 70.f, kYellow);
  pm.BonusLevelText->SetActive(false);
}

void BuildUpgradeButton(Builder& b, vx::GameObject& home, const char* name, float x, const char* caption,
                        std::function<void()> onClick, vx::Button*& button, vx::Label*& levelText,
                        vx::Label*& costText, vx::Image*& inner, vx::Image** freeBadge) {
  button = &b.Button(home, name, kBottom, {x, 330.f}, {300.f, 340.f}, std::move(onClick), kCard);
  vx::GameObject& o = button->gameObject();
  inner = &b.Image(o, "InnerImage", kCentre, {0.f, 20.f}, {260.f, 260.f}, "", PanelManager::kAffordable);
  inner->cornerRadius = 20.f;
  b.Label(o, "Caption", kTop, {0.f, -45.f}, {280.f, 60.f}, caption, 46.f);
  levelText = &b.Label(o, "LevelText", kCentre, {0.f, 10.f}, {280.f, 90.f}, "1", 80.f);
  costText = &b.Label(o, "UpgradeCostText", kBottom, {0.f, 50.f}, {280.f, 70.f}, "0 <sprite=0>", 50.f);
  if (freeBadge) {
    *freeBadge = &b.Image(o, "InnerFreeImage", kTopRight, {-10.f, -10.f}, {110.f, 110.f}, "free_ad_badge");
    (*freeBadge)->pivot = {1.f, 1.f};
    (*freeBadge)->SetActive(false);
  }
}

void BuildHome(Builder& b, vx::GameObject& canvas, PanelManager& pm) {
  vx::GameObject& home = b.Panel(canvas, "HomePanel").gameObject();
  pm.HomePanel = &home;

  pm.continueButton = &b.Button(home, "ContinueButton", kCentre, {0.f, -260.f}, {760.f, 110.f}, nullptr, Vec4(0.f));
  pm.continueButton->interactable = false;  // a caption: the press over the road starts the level
  b.Label(pm.continueButton->gameObject(), "Text", kCentre, {0.f, 0.f}, {760.f, 110.f}, "HOLD & DRAG TO PLAY", 64.f);

  pm.shopButton = &b.Button(home, "ShopButton", kTopLeft, {40.f, -300.f}, {220.f, 220.f},
                            Bind([](GameManager& g) { g.panelManager->OpenShopPanel(); }), kButtonPurple);
  pm.shopButton->pivot = {0.f, 1.f};
  b.Label(pm.shopButton->gameObject(), "Text", kBottom, {0.f, 40.f}, {220.f, 60.f}, "SHOP", 50.f);
  pm.shopButton->SetActive(false);

  pm.freeGiftButton = &b.Button(home, "FreeGiftButton", kTopRight, {-40.f, -300.f}, {220.f, 220.f},
                                Bind([](GameManager& g) { g.panelManager->OpenGiftPanel(); }), kButtonGreen);
  pm.freeGiftButton->pivot = {1.f, 1.f};
  vx::GameObject& gift = pm.freeGiftButton->gameObject();
  b.Image(gift, "GiftIcon", kCentre, {0.f, 20.f}, {130.f, 130.f}, "gift");
  pm.freeGiftText = &b.Label(gift, "FreeGiftText", kBottom, {0.f, 35.f}, {220.f, 60.f}, "FREE!", 50.f, kYellow);
  pm.freeGiftTimerText = &b.Label(gift, "FreeGiftTimerText", kBottom, {0.f, 35.f}, {220.f, 60.f}, "00:05:00", 46.f);
  pm.freeGiftText->SetActive(false);
  pm.freeGiftButton->SetActive(false);

  pm.earnPurpleBoxButton =
      &b.Button(home, "EarnPurpleBoxButton", kTopLeft, {40.f, -560.f}, {220.f, 160.f},
                Bind([](GameManager& g) { g.panelManager->EarnPurpleBoxButtonClick(); }), kButtonPurple);
  pm.earnPurpleBoxButton->pivot = {0.f, 1.f};
  b.Label(pm.earnPurpleBoxButton->gameObject(), "Text", kCentre, {0.f, 0.f}, {220.f, 160.f}, "+100\nBOXES", 44.f);
  pm.earnPurpleBoxButton->SetActive(false);

  BuildUpgradeButton(b, home, "PowerButton", -360.f, "POWER",
                     Bind([](GameManager& g) { g.panelManager->UpgradePowerLevelButtonClick(); }), pm.powerButton,
                     pm.powerButtonLevelText, pm.powerButtonUpgradeCostText, pm.powerButtonInnerImage,
                     &pm.powerButtonInnerFreeImage);
  BuildUpgradeButton(b, home, "FireRateButton", 0.f, "FIRE RATE",
                     Bind([](GameManager& g) { g.panelManager->UpgradeFireRateLevelButtonClick(); }),
                     pm.firerateButton, pm.firerateButtonLevelText, pm.firerateButtonUpgradeCostText,
                     pm.firerateButtonInnerImage, nullptr);
  BuildUpgradeButton(b, home, "HealthButton", 360.f, "HEALTH",
                     Bind([](GameManager& g) { g.panelManager->UpgradeHealthLevelButtonClick(); }), pm.healthButton,
                     pm.healthButtonLevelText, pm.healthButtonUpgradeCostText, pm.healthButtonInnerImage,
                     &pm.healthButtonInnerFreeImage);
}

void BuildShop(Builder& b, vx::GameObject& canvas, PanelManager& pm) {
  vx::GameObject& shop = b.Panel(canvas, "ShopPanel").gameObject();
  pm.ShopPanel = &shop;
  b.Image(shop, "PurpleBoxIcon", kTop, {-90.f, -150.f}, {100.f, 100.f}, "purple_box");
  pm.PurpleBoxCountText = &b.Label(shop, "PurpleBoxCountText", kTop, {60.f, -150.f}, {240.f, 100.f}, "0", 70.f);
  b.Label(shop, "Title", kTop, {0.f, -270.f}, {800.f, 100.f}, "COSTUMES", 80.f, kYellow);
  auto& content = b.Object(shop, "ShopContent").AddComponent<vx::Panel>();
  content.Place(kTop, {0.f, -340.f}, {960.f, 1380.f});
  content.pivot = {0.5f, 1.f};
  pm.shopContentBoxObject = &content.gameObject();
  constexpr int kColumns = 4;
  constexpr float kCell = 240.f;
  for (int i = 0; i < PanelManager::kCostumeButtons; ++i) {
    const int id = i + 1;
    const float x = (static_cast<float>(i % kColumns) - 1.5f) * kCell;
    const float y = -kCell * 0.5f - static_cast<float>(i / kColumns) * kCell;
    vx::Button& btn = b.Button(content.gameObject(), "CharButton" + std::to_string(id), kTop, {x, y}, {220.f, 220.f},
                               Bind([id](GameManager& g) { g.panelManager->UnlockChar(id); }),
                               PanelManager::kCostumeNormal);
    vx::GameObject& o = btn.gameObject();
    b.Image(o, "InnerImageGreen", kCentre, {0.f, 0.f}, {190.f, 190.f}, "", PanelManager::kAffordable);
    b.Image(o, "InnerImageGray", kCentre, {0.f, 0.f}, {190.f, 190.f}, "", PanelManager::kUnaffordable);
    b.Image(o, "LockImage", kCentre, {0.f, 0.f}, {100.f, 100.f}, "lock");
    b.Image(o, "CharImage", kCentre, {0.f, 0.f}, {190.f, 190.f}, "costume_" + std::to_string(id));
  }
  // Leaving the shop rebuilds the level, which brings the master panel back.
  vx::Button& back = b.Button(shop, "ShopCloseButton", kBottom, {0.f, 130.f}, {420.f, 130.f},
                              Bind([](GameManager& g) { g.ResetScene(); }), kButtonGreen);
  b.Label(back.gameObject(), "Text", kCentre, {0.f, 0.f}, {420.f, 130.f}, "BACK", 64.f);
}

void BuildGift(Builder& b, vx::GameObject& canvas, PanelManager& pm, GiftManager& gm) {
  vx::GameObject& panel = b.Panel(canvas, "GiftPanel").gameObject();
  pm.GiftPanel = &panel;
  gm.openText = &b.Label(panel, "OpenText", kCentre, {0.f, -420.f}, {800.f, 100.f}, "TAP TO OPEN!", 72.f, kYellow);
  gm.continueText =
      &b.Label(panel, "ContinueText", kCentre, {0.f, -420.f}, {800.f, 100.f}, "TAP TO CONTINUE", 72.f, kYellow);
  vx::GameObject& holder = b.Image(panel, "Gifts", kCentre, {0.f, 100.f}, {400.f, 400.f}, "").gameObject();
  holder.GetComponent<vx::Image>()->color = Vec4(0.f);
  gm.GiftList.clear();
  const int prices[4] = {100, 150, 200, 250};
  for (int i = 0; i < 4; ++i) {
    vx::Image& g = b.Image(holder, "Gift" + std::to_string(i), kCentre, {0.f, 0.f}, {300.f, 300.f}, "purple_box");
    b.Label(g.gameObject(), "Amount", kBottom, {0.f, -40.f}, {300.f, 80.f}, std::string("+").append(std::to_string(prices[i])), 64.f);
    g.SetActive(false);
    gm.GiftList.push_back(&g.gameObject());
  }
}

void BuildGameOver(Builder& b, vx::GameObject& canvas, PanelManager& pm) {
  vx::GameObject& go = b.Panel(canvas, "GameOverPanel").gameObject();
  pm.GameOverPanel = &go;

  vx::Image& win = b.Image(go, "WinBanner", kTop, {0.f, -330.f}, {900.f, 180.f}, "banner_win", kButtonGreen);
  pm.levelCompleteText =
      &b.Label(win.gameObject(), "LevelCompleteText", kCentre, {0.f, 0.f}, {880.f, 160.f}, "", 80.f);
  vx::Image& lose = b.Image(go, "LoseBanner", kTop, {0.f, -330.f}, {900.f, 180.f}, "banner_lose",
                            Vec4(0.85f, 0.25f, 0.25f, 1.f));
  pm.levelFailedText = &b.Label(lose.gameObject(), "LevelFailedText", kCentre, {0.f, 0.f}, {880.f, 160.f}, "", 80.f);
  pm.GameOverWinFXObject = &b.Image(go, "WinFX", kTop, {0.f, -330.f}, {1080.f, 500.f}, "confetti").gameObject();

  struct Row {
    const char* name;
    const char* picture;
    vx::Label** count;
    vx::Label** gems;
  };
  const Row rows[] = {
      {"Police", "police", &pm.policeEarnedCountText, &pm.policeEarnedGemText},
      {"Enemy", "enemy", &pm.enemyEarnedCountText, &pm.enemyEarnedGemText},
      {"Bin", "bin", &pm.binEarnedCountText, &pm.binEarnedGemText},
      {"Box", "box", &pm.boxEarnedCountText, &pm.boxEarnedGemText},
      {"PurpleBox", "purple_box", &pm.purpleBoxEarnedCountText, &pm.purpleBoxEarnedBoxText},
  };
  float y = -560.f;
  for (const Row& r : rows) {
    vx::Panel& row = b.Object(go, std::string(r.name) + "Row").AddComponent<vx::Panel>();
    row.Place(kTop, {0.f, y}, {860.f, 130.f});
    row.color = kCard;
    row.cornerRadius = 20.f;
    b.Image(row.gameObject(), "Icon", {0.f, 0.5f}, {80.f, 0.f}, {100.f, 100.f}, r.picture);
    *r.count = &b.Label(row.gameObject(), std::string(r.name) + "EarnedCountText", kCentre, {-80.f, 0.f},
                        {220.f, 100.f}, "x0", 60.f);
    *r.gems = &b.Label(row.gameObject(), std::string(r.name) + "EarnedGemText", {1.f, 0.5f}, {-40.f, 0.f},
                       {300.f, 100.f}, "0", 60.f);
    (*r.gems)->pivot = {1.f, 0.5f};
    (*r.gems)->align = vx::TextAlign::Right;
    y -= 150.f;
  }

  pm.take3GemButton = &b.Button(go, "Take3GemButton", kBottom, {0.f, 420.f}, {640.f, 160.f},
                                Bind([](GameManager& g) { g.panelManager->TakeGemsButtonClick(3); }), kButtonPurple);
  b.Label(pm.take3GemButton->gameObject(), "Caption", kTop, {0.f, -35.f}, {600.f, 60.f}, "WATCH AD x3", 44.f);
  pm.takex3GemsButtonText = &b.Label(pm.take3GemButton->gameObject(), "Takex3GemsButtonText", kBottom, {0.f, 50.f},
                                     {600.f, 80.f}, "<sprite=0> 0", 64.f);
  pm.takeGemButton = &b.Button(go, "TakeGemButton", kBottom, {0.f, 220.f}, {520.f, 140.f},
                               Bind([](GameManager& g) { g.panelManager->TakeGemsButtonClick(1); }), kButtonGreen);
  pm.takeGemsButtonText = &b.Label(pm.takeGemButton->gameObject(), "TakeGemsButtonText", kCentre, {0.f, 0.f},
                                   {500.f, 120.f}, "<sprite=0> 0", 64.f);
}

}  // namespace

vx::Canvas& BuildScreens(vx::Scene& scene, PanelManager& pm, GiftManager& gift) {
  Builder b(scene);
  vx::GameObject& root = scene.CreateObject("Canvas");
  root.AddComponent<vx::Panel>().Stretch();
  auto& canvas = root.AddComponent<vx::Canvas>();

  // Children in drawing order: later ones lie on top.
  BuildMaster(b, root, pm);
  BuildHome(b, root, pm);
  vx::Panel& upgrade = b.Panel(root, "UpgradePanel");
  pm.UpgradePanel = &upgrade.gameObject();
  vx::Panel& fade = b.Panel(root, "FadePanel", Vec4(0.f, 0.f, 0.f, 0.6f));
  pm.FadePanel = &fade.gameObject();
  BuildShop(b, root, pm);
  BuildGift(b, root, pm, gift);
  BuildGameOver(b, root, pm);

  for (vx::GameObject* p : {pm.UpgradePanel, pm.FadePanel, pm.ShopPanel, pm.GiftPanel, pm.GameOverPanel})
    p->SetActive(false);
  return canvas;
}

}  // namespace vexa::assets
