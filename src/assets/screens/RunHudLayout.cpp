#include "assets/screens/ScreenKit.h"
#include "assets/screens/ScreenParts.h"
#include "platform/render/components/Label3D.h"
#include "screens/CrowdCounter.h"
#include "screens/PanelManager.h"
#include "shared/LabelRanks.h"

namespace vexa::assets::screens {

void BuildMasterPanel(Builder& b, vx::GameObject& canvas, PanelManager& pm) {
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
  pm.BonusLevelText->textId = "home.bonus_level";
  pm.BonusLevelText->fontSize = 58.f;
  pm.BonusLevelText->color = kYellow;
  pm.BonusLevelText->SetActive(false);
}

void BuildCrowdCounter(vx::Scene& scene) {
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
}

}  // namespace vexa::assets::screens
