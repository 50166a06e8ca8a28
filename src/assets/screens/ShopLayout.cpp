/*
 * Lays out the costume shop: a title, the purple box count, the price line, a grid of costume
 * buttons and a way back. A press on a costume goes through Bind to the live GameManager and on to
 * PanelManager::UnlockChar with that costume's id. Ids start at 1 and follow the grid from left to
 * right, then down, so a button's place and its id must stay in step.
 */
#include <string>

#include "assets/look/Portraits.h"
#include "assets/screens/ScreenKit.h"
#include "assets/screens/ScreenParts.h"
#include "platform/ui/ModelView.h"
#include "screens/CostumeManager.h"
#include "screens/PanelManager.h"

namespace vexa::assets::screens {

void BuildShop(Builder& b, vx::GameObject& canvas, PanelManager& pm) {
  vx::GameObject& shop = b.Panel(canvas, "ShopPanel").gameObject();
  // The panel is left active here; BuildScreens hides it after the other screens are built.
  pm.ShopPanel = &shop;
  b.Label(shop, "Title", kTop, {0.f, -120.f}, {800.f, 110.f}, Id{"shop.title"}, 92.f, kYellow);
  vx::Panel& boxes = b.Box(shop, "PurpleBoxCounter", kTop, {0.f, -240.f}, {330.f, 96.f}, kPill, 48.f);
  b.Image(boxes.gameObject(), "PurpleBoxIcon", kLeft, {56.f, 0.f}, {84.f, 84.f}, "purple_box");
  pm.PurpleBoxCountText =
      &b.Label(boxes.gameObject(), "PurpleBoxCountText", kCentre, {36.f, 0.f}, {220.f, 90.f}, "0", 60.f);
  // The caption and the price tags below read the same constant, so they agree when the price
  // changes.
  b.Label(shop, "Price", kTop, {0.f, -330.f}, {900.f, 60.f}, Id{"shop.price"}, 40.f, Vec4(1.f, 1.f, 1.f, 0.85f))
      .textArgs = {vx::Count("price", CostumeManager::costumePrice)};

  // Only the costume buttons may be children of the content: the shop collects them by position.
  auto& content = b.Object(shop, "ShopContent").AddComponent<vx::Panel>();
  content.Place(kTop, {0.f, -366.f}, {900.f, 1280.f});
  // Pivoted on its top edge, the box hangs down from y = -366.
  content.pivot = {0.5f, 1.f};
  content.color = {1.f, 1.f, 1.f, 0.12f};
  content.cornerRadius = 48.f;
  pm.shopContentBoxObject = &content.gameObject();
  // Six rows of four, centred on their cells, all inside the content box.
  constexpr int kColumns = 4;
  // A 184 button in a 204 cell leaves 20 between neighbours. Four cells take 816 of the 900 width,
  // and six rows with the 22 top margin take 1246 of the 1280 height, so a seventh row would not
  // fit.
  constexpr float kCell = 204.f;
  for (int i = 0; i < PanelManager::kCostumeButtons; ++i) {
    const int id = i + 1;
    // The columns centre on -306, -102, 102 and 306. Costume 6 has i = 5, so column 1 and row 1,
    // which gives x = -102 and y = -102 - 22 - 204 = -328.
    const float x = (static_cast<float>(i % kColumns) - 1.5f) * kCell;
    const float y = -kCell * 0.5f - 22.f - static_cast<float>(i / kColumns) * kCell;
    vx::Button& btn = b.Button(content.gameObject(), "CharButton" + std::to_string(id), kTop, {x, y}, {184.f, 184.f},
                               Bind([id](GameManager& g) { g.panelManager->UnlockChar(id); }),
                               PanelManager::kCostumeNormal, 36.f);
    // x and y are the middle of the cell, so the pivot has to be the button's middle too.
    btn.pivot = kCentre;
    vx::GameObject& o = btn.gameObject();
    // Both backings are made in the same place and start active, with the grey one on top.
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
  b.Label(back.gameObject(), "Text", kCentre, {0.f, 0.f}, {420.f, kMinTarget}, Id{"shop.back"}, 64.f);
}

}  // namespace vexa::assets::screens
