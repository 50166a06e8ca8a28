/*
 * Builds the screen that ends a level: a win and a lose banner, a card listing the rewards by
 * source, and two buttons that collect them. The widgets that change later are handed over as
 * pointers in the panel manager, while the fixed captions are given by text id. Widgets are
 * created back to front, and presses return to the manager through the game manager.
 */
#include <string>

#include "assets/screens/ScreenKit.h"
#include "assets/screens/ScreenParts.h"
#include "screens/PanelManager.h"

namespace vexa::assets::screens {

void BuildGameOver(Builder& b, vx::GameObject& canvas, PanelManager& pm) {
  vx::GameObject& go = b.Panel(canvas, "GameOverPanel").gameObject();
  pm.GameOverPanel = &go;

  // The confetti lies behind the title so it never covers the words.
  pm.GameOverWinFXObject = &b.Image(go, "WinFX", kTop, {0.f, -80.f}, {1080.f, 500.f}, "confetti").gameObject();
  // The win and lose banners share one place and size, so they would cover each other if both were
  // shown; nothing here picks between them.
  vx::Image& win = b.Image(go, "WinBanner", kTop, {0.f, -250.f}, {1020.f, 204.f}, "banner_win", kGreen);
  pm.levelCompleteText = &b.Label(win.gameObject(), "LevelCompleteText", kCentre, {0.f, 16.f}, {780.f, 120.f}, "", 64.f);
  vx::Image& lose = b.Image(go, "LoseBanner", kTop, {0.f, -250.f}, {1020.f, 204.f}, "banner_lose", kRed);
  pm.levelFailedText = &b.Label(lose.gameObject(), "LevelFailedText", kCentre, {0.f, 16.f}, {780.f, 120.f}, "", 72.f);

  // What the level brought in, one row a source.
  vx::Panel& card = b.Box(go, "RewardCard", kTop, {0.f, -490.f}, {900.f, 780.f}, kCard, 48.f);
  // The pivot on the top edge makes the card hang down from its offset: it spans -490 to -1270,
  // whatever is centred above it.
  card.pivot = {0.5f, 1.f};
  vx::GameObject& c = card.gameObject();
  b.Label(c, "Title", kTop, {0.f, -62.f}, {800.f, 70.f}, Id{"game_over.rewards"}, 54.f, kInk);
  struct Row {
    const char* name;
    const char* caption;
    const char* picture;
    // Addresses of the panel manager's own pointers, so the loop below can store each new label
    // straight into the right field.
    vx::Label** count;
    vx::Label** gems;
  };
  const Row rows[] = {
      {"Police", "game_over.runners", "police", &pm.policeEarnedCountText, &pm.policeEarnedGemText},
      {"Enemy", "game_over.enemies", "enemy", &pm.enemyEarnedCountText, &pm.enemyEarnedGemText},
      {"Bin", "game_over.bins", "bin", &pm.binEarnedCountText, &pm.binEarnedGemText},
      {"Box", "game_over.boxes", "box", &pm.boxEarnedCountText, &pm.boxEarnedGemText},
      {"PurpleBox", "game_over.purple_boxes", "purple_box", &pm.purpleBoxEarnedCountText, &pm.purpleBoxEarnedBoxText},
  };
  // Each row is 112 high and steps down 118, which leaves a gap of 6. Five rows start at -170 and
  // the last lies at -642; a sixth would lie at -760, with only 20 units of the card's 780 left.
  float y = -170.f;
  int n = 0;
  for (const Row& r : rows) {
    // Even rows get the tint and odd ones a fully transparent box, which sets neighbours apart.
    vx::Panel& row = b.Box(c, std::string(r.name) + "Row", kTop, {0.f, y}, {840.f, 112.f},
                           n % 2 ? Vec4(0.f) : kRowTint, 30.f);
    vx::GameObject& ro = row.gameObject();
    b.Image(ro, "Icon", kLeft, {22.f, 0.f}, {96.f, 96.f}, r.picture);
    // A long name takes two lines of the row.
    vx::Label& name = b.Label(ro, "Caption", kLeft, {138.f, 0.f}, {330.f, 100.f}, Id{r.caption}, 38.f, kInk);
    name.wrap = true;
    name.pivot = {0.f, 0.5f};
    name.align = vx::TextAlign::Left;
    *r.count = &b.Label(ro, std::string(r.name) + "EarnedCountText", kCentre, {110.f, 0.f}, {160.f, 80.f}, "x0", 44.f,
                        kInkSoft);
    // Compared as a string, since == on two char pointers would compare addresses. This row counts
    // boxes, not gems, so its amount moves 66 units further left to make room for a 60-wide icon.
    const bool purple = r.picture == std::string("purple_box");
    *r.gems = &b.Label(ro, std::string(r.name) + (purple ? "EarnedBoxText" : "EarnedGemText"), kRight,
                       {purple ? -100.f : -34.f, 0.f}, {240.f, 80.f}, "0", 50.f, kInk);
    (*r.gems)->pivot = {1.f, 0.5f};
    (*r.gems)->align = vx::TextAlign::Right;
    if (purple) b.Image(ro, "BoxIcon", kRight, {-34.f, 0.f}, {60.f, 60.f}, "purple_box");
    y -= 118.f;
    ++n;
  }

  // Both collect buttons run the same handler; only the multiplier differs, 3 here and 1 below.
  pm.take3GemButton = &b.Button(go, "Take3GemButton", kBottom, {0.f, 440.f}, {660.f, 180.f},
                                Bind([](GameManager& g) { g.panelManager->TakeGemsButtonClick(3); }), kPurple, 52.f);
  vx::GameObject& x3 = pm.take3GemButton->gameObject();
  b.Image(x3, "VideoIcon", kLeft, {80.f, 0.f}, {100.f, 100.f}, "video");
  b.Label(x3, "Caption", kCentre, {50.f, 38.f}, {480.f, 60.f}, Id{"game_over.get_x3"}, 48.f, kYellow);
  pm.takex3GemsButtonText =
      &b.Label(x3, "Takex3GemsButtonText", kCentre, {50.f, -30.f}, {480.f, 80.f}, "<sprite=0> 0", 66.f);
  pm.takeGemButton = &b.Button(go, "TakeGemButton", kBottom, {0.f, 200.f}, {560.f, 170.f},
                               Bind([](GameManager& g) { g.panelManager->TakeGemsButtonClick(1); }), kGreen, 52.f);
  vx::GameObject& take = pm.takeGemButton->gameObject();
  b.Label(take, "Caption", kCentre, {0.f, 40.f}, {500.f, 56.f}, Id{"game_over.collect"}, 44.f);
  pm.takeGemsButtonText = &b.Label(take, "TakeGemsButtonText", kCentre, {0.f, -24.f}, {500.f, 90.f}, "<sprite=0> 0", 70.f);
}

}  // namespace vexa::assets::screens
