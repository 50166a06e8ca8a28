/*
 * Builds the gift screen in layers: title and glow first, then the 3D model view, then the prize
 * text over it. The gift manager receives the texts it works with, and the stage builder ties the
 * model to this panel, so the panel and the view must exist before that call.
 */
#include "assets/look/GiftLook.h"
#include "assets/screens/ScreenKit.h"
#include "assets/screens/ScreenParts.h"
#include "platform/ui/ModelView.h"
#include "screens/GiftManager.h"
#include "screens/PanelManager.h"

namespace vexa::assets::screens {

void BuildGift(Builder& b, vx::GameObject& canvas, PanelManager& pm, GiftManager& gm) {
  vx::GameObject& panel = b.Panel(canvas, "GiftPanel").gameObject();
  pm.GiftPanel = &panel;
  // Below the bonus level's ribbon, which stays up on the master panel.
  b.Label(panel, "Title", kTop, {0.f, -420.f}, {900.f, 120.f}, Id{"gift.title"}, 100.f, kYellow);
  vx::Image& glow = b.Image(panel, "Glow", kCentre, {0.f, 30.f}, {620.f, 620.f}, "", Vec4(1.f, 0.95f, 0.6f, 0.16f));
  // Half of the 620 side, which turns the square into a circle.
  glow.cornerRadius = 310.f;
  // This text and the next share one place, so only one should be shown at a time.
  gm.openText = &b.Label(panel, "OpenText", kCentre, {0.f, -440.f}, {900.f, 100.f}, Id{"gift.open"}, 76.f, kWhite);
  gm.continueText =
      &b.Label(panel, "ContinueText", kCentre, {0.f, -440.f}, {900.f, 100.f}, Id{"gift.continue"}, 76.f, kWhite);
  // The box itself is a 3D model on the screen.
  vx::GameObject& model = b.Object(panel, "GiftModel");
  auto& view = model.AddComponent<vx::ModelView>();
  view.Place(kCentre, {0.f, 10.f}, {1000.f, 1000.f});
  look::BuildGiftStage(b.scene(), gm, view, panel);
  gm.prizeText = &b.Label(panel, "PrizeText", kCentre, {-50.f, 250.f}, {420.f, 150.f}, "+250", 130.f, kYellow);
  // Starts hidden; the icon is its child, so the two appear and vanish together.
  gm.prizeText->SetActive(false);
  b.Image(gm.prizeText->gameObject(), "PrizeIcon", kRight, {70.f, 0.f}, {120.f, 120.f}, "purple_box");
}

}  // namespace vexa::assets::screens
