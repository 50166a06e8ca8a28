// What the game answers to the player: a notice for a press on a grey button or card, the mark on the
// shop button while a costume can be bought, and the pop of a gate's value as the crowd crosses.
#include <gtest/gtest.h>

#include "ScreensTestSupport.h"
#include "platform/render/components/Label3D.h"
#include "platform/ui/Canvas.h"
#include "platform/render/components/Renderer.h"
#include "platform/render/scene/Material.h"
#include "screens/CostumeManager.h"
#include "screens/GatePop.h"
#include "screens/PressNotice.h"
#include "progression/StoredNumbers.h"
#include "screens/StartHint.h"
#include "track_objects/Counter.h"
#include "track_objects/CounterPlane.h"

namespace vexa {
namespace {

using testing::Shown;

class Answers : public ::testing::Test, public testing::Game {
 protected:
  PressNotice& notice = *app.canvas().transform().Find("PressNotice")->gameObject().GetComponent<PressNotice>();
  std::string NoticeText() const { return Shown(&notice.gameObject()) ? notice.text->text : std::string(); }
};

TEST_F(Answers, ALockedCostumeSaysHowManyPurpleBoxesItNeeds) {
  SetLevel(2);
  lm.SetPurpleBoxCount(37);
  app.Frame();
  app.TapCanvas(pm.shopButton->rect().center());
  ASSERT_TRUE(Shown(pm.ShopPanel));
  vx::Button* locked = pm.charButtonsList[6];
  ASSERT_FALSE(locked->interactable);
  app.TapCanvas(locked->rect().center());
  EXPECT_EQ(NoticeText(), "NEEDS 200 PURPLE BOXES\n163 MORE TO GO");
  EXPECT_EQ(lm.PurpleBoxCount(), 37) << "nothing was bought";
  EXPECT_EQ(gm.costumeManager->WornCostume(), 1);
  app.RunForRealtime(PressNotice::kShowSeconds + 0.1);
  EXPECT_EQ(NoticeText(), "") << "the notice goes after a moment";
  // An owned costume and one the player can afford say nothing: they are worn or bought.
  app.TapCanvas(pm.charButtonsList[0]->rect().center());
  EXPECT_EQ(NoticeText(), "");
  lm.SetPurpleBoxCount(250);
  pm.RefreshShopPanel();
  app.TapCanvas(locked->rect().center());
  EXPECT_EQ(NoticeText(), "");
  EXPECT_EQ(gm.costumeManager->WornCostume(), 7);
  // Leaving the shop takes a notice away with it.
  lm.SetPurpleBoxCount(10);
  pm.RefreshShopPanel();
  app.TapCanvas(pm.charButtonsList[8]->rect().center());
  ASSERT_EQ(NoticeText(), "NEEDS 200 PURPLE BOXES\n190 MORE TO GO");
  app.TapCanvas(app.scene().Find("ShopCloseButton")->GetComponent<vx::Button>()->rect().center());
  app.Frame();
  EXPECT_EQ(NoticeText(), "");
}

TEST_F(Answers, TheGreyUpgradeCardsSayWhatUnlocksThem) {
  const int topHealth = stored::HealthLevel.highest;
  struct Case {
    const char* what;
    vx::Button* PanelManager::*card;
    int power, fireRate, health, gems;
    const char* notice;
  };
  const Case cases[] = {
      {"fire rate, power not upgraded yet", &PanelManager::firerateButton, 1, 3, 1, 5000,
       "UPGRADE POWER FIRST\nTO UNLOCK FIRE RATE"},
      {"fire rate, short of gems", &PanelManager::firerateButton, 2, 3, 1, 25, "NEEDS 225 <sprite=0>\n200 MORE TO GO"},
      {"fire rate as fast as it goes", &PanelManager::firerateButton, 2, 1000, 1, 5000, "FIRE RATE IS AT\nITS FASTEST"},
      {"power, short of gems", &PanelManager::powerButton, 1, 3, 1, 50, "NEEDS 200 <sprite=0>\n150 MORE TO GO"},
      {"power, no gems at all", &PanelManager::powerButton, 1, 3, 1, 0, "NEEDS 200 <sprite=0>\n200 MORE TO GO"},
      {"power at its cap", &PanelManager::powerButton, kMaxUpgradeLevel, 3, 1, 0, "POWER IS AT\nITS STRONGEST"},
      {"health, short of gems", &PanelManager::healthButton, 1, 3, 1, 30, "NEEDS 100 <sprite=0>\n70 MORE TO GO"},
      {"health at its cap", &PanelManager::healthButton, 1, 3, topHealth, 0, "HEALTH IS AT\nITS HIGHEST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lm.SetPowerLevel(c.power);
    lm.SetFireRateLevel(c.fireRate);
    lm.SetHealthLevel(c.health);
    lm.SetGemCount(c.gems);
    gm.ResetScene();
    app.RunForRealtime(PressNotice::kShowSeconds + 0.1);
    const vx::Button& button = *(pm.*c.card);
    ASSERT_FALSE(button.interactable);
    // Low on the card, inside the band where a press on the road would start the level.
    const vx::CanvasRect card = button.rect();
    const vx::Vec2 low{card.center().x, card.y + 20.f};
    ASSERT_LT(low.y, StartHint::BandTop(app.scene()));
    app.TapCanvas(low);
    EXPECT_EQ(NoticeText(), c.notice);
    EXPECT_EQ(gm.status, GameStatus::Waiting) << "the press on the card does not start the level";
    EXPECT_EQ(lm.GemCount(), c.gems) << "nothing was bought";
  }
  // Buyable, they buy and say nothing.
  for (vx::Button* PanelManager::*card : {&PanelManager::firerateButton, &PanelManager::powerButton,
                                           &PanelManager::healthButton}) {
    lm.SetPowerLevel(2);
    lm.SetFireRateLevel(3);
    lm.SetHealthLevel(1);
    lm.SetGemCount(5000);
    gm.ResetScene();
    app.RunForRealtime(PressNotice::kShowSeconds + 0.1);
    app.TapCanvas((pm.*card)->rect().center());
    EXPECT_LT(lm.GemCount(), 5000) << "bought";
    EXPECT_EQ(NoticeText(), "");
  }
}

TEST_F(Answers, TheShopButtonIsMarkedWhileACostumeCanBeBought) {
  SetLevel(2);
  vx::GameObject& mark = pm.shopButton->transform().Find("ShopMark")->gameObject();
  for (const auto& [boxes, marked] : {std::pair{199, false}, std::pair{200, true}, std::pair{5000, true}}) {
    SCOPED_TRACE(boxes);
    lm.SetPurpleBoxCount(boxes);
    app.Frame();
    EXPECT_EQ(Shown(&mark), marked);
  }
  // Once every costume is owned there is nothing left to buy, whatever the balance.
  for (int id = 2; id <= 22; ++id) gm.costumeManager->ChangeCostume(id);
  lm.SetPurpleBoxCount(5000);
  app.Frame();
  EXPECT_FALSE(Shown(&mark));
}

TEST_F(Answers, CrossingAGatePopsItsValueOverTheCrowdInItsColour) {
  SetLevel(2);
  const auto& pop = *app.scene().Find("GatePop")->GetComponent<GatePop>();
  app.Frame();
  app.TapCanvas({540.f, 300.f});  // the start hint
  ASSERT_EQ(gm.status, GameStatus::Playing);
  const PlayerManager& crowd = *gm.playerManager;
  for (int frame = 0; frame < 60 * 60 && crowd.lastGate.count == 0 && gm.status == GameStatus::Playing; ++frame)
    app.Frame();
  ASSERT_EQ(crowd.lastGate.count, 1u) << "level 2 has gates across the whole road";
  // The spent gate and the plane the crowd went through.
  const CounterPlane* crossed = nullptr;
  app.scene().ForEachObject([&](vx::GameObject& o) {
    if (auto* c = o.GetComponent<Counter>(); c && !c->isActive)
      for (const CounterPlane* p : {c->leftPlane, c->rightPlane})
        if (p->valueText->text == crowd.lastGate.text) crossed = p;
  });
  ASSERT_NE(crossed, nullptr);
  ASSERT_TRUE(pop.Popping());
  EXPECT_EQ(pop.label->text, crossed->valueText->text);
  const vx::Vec4 board = crossed->gameObject().GetComponent<vx::Renderer>()->material->baseColor;
  EXPECT_EQ(vx::Vec3(pop.label->color), vx::Vec3(board)) << "in the gate's own colour";
  EXPECT_TRUE(pop.label->onTop);
  const vx::Vec3 at = pop.transform().position();
  EXPECT_NEAR(at.z, crowd.playersCenterPoint.z, 0.5f) << "over the crowd";
  EXPECT_GT(at.y, 3.f);
  // The spent gate's values now give way to the crowd's number.
  EXPECT_GT(crossed->valueText->yieldRank, 0);
  app.RunFor(GatePop::kSeconds + 0.1);
  EXPECT_FALSE(pop.Popping());
  EXPECT_EQ(pop.label->text, "");
}

}  // namespace
}  // namespace vexa
