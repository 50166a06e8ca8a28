// The gift screen's 3D box: bobbing and spinning while closed, thrown open by the tap, the prize
// shown only once the box has opened, and drawn on the screen through its model view.
#include <gtest/gtest.h>

#include "ScreensTestSupport.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/collect/UiCollector.h"
#include "platform/render/components/ParticleEffect.h"
#include "screens/GiftManager.h"

namespace vexa {
namespace {

using testing::Shown;

// The gift reference is bound while the fixture is being built. That works because base classes
// are constructed before members, so the game and its gift manager must already exist by then.
class GiftBox : public ::testing::Test, public testing::Game {
 protected:
  GiftManager& gift = *gm.giftManager;
  // Gets to an open gift screen the way a player would. Level 2 is needed for the gift button to
  // show, and 301 seconds carry the clock past the five-minute wait. The frame then lets the
  // button turn interactable before it is tapped. A failed ASSERT here leaves only this helper,
  // not the test that called it.
  void OpenScreen() {
    SetLevel(2);
    app.AdvanceClock(301);
    app.Frame();
    ASSERT_TRUE(pm.freeGiftButton->interactable);
    app.TapCanvas(pm.freeGiftButton->rect().center());
    ASSERT_TRUE(Shown(pm.GiftPanel));
    app.RunFor(0.6);
  }
  vx::Vec3 Lid() const { return gift.giftTopRb->transform().position(); }
  vx::Vec3 Base() const { return gift.giftDownRb->transform().position(); }
  // Collects the scene into a new list on each call, so the count describes this moment: one
  // overlay while the box is on screen, none after the screen closes.
  std::size_t Overlays() {
    vx::RenderList list;
    vx::UiCollector().Collect(app.scene(), list);
    return list.overlays.size();
  }
};

TEST_F(GiftBox, ClosedItBobsAndSpinsWithThePrizeHidden) {
  OpenScreen();
  EXPECT_FALSE(Shown(gift.prizeText)) << "the prize is a surprise until the box opens";
  EXPECT_EQ(Overlays(), 1u);
  const vx::Quat turned = gift.giftTopRb->transform().localRotation();
  // The limits start outside any real height, so the first frame replaces both.
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 150; ++i) {
    app.Frame();
    lo = std::min(lo, Lid().y);
    hi = std::max(hi, Lid().y);
  }
  EXPECT_GT(hi - lo, 0.2f) << "bobs";
  EXPECT_NE(gift.giftTopRb->transform().localRotation(), turned) << "spins";
  EXPECT_FALSE(gift.giftTopRb->useGravity);
}

TEST_F(GiftBox, TheTapThrowsTheLidUpAndTheBaseDownThenShowsThePrize) {
  OpenScreen();
  const vx::Vec3 lid = Lid(), base = Base();
  app.TapCanvas({540.f, 960.f});
  EXPECT_EQ(gift.stateFlag, 1);
  EXPECT_TRUE(gift.konfetiParticle->IsPlaying());
  EXPECT_TRUE(gift.giftCollectParticle->IsPlaying());
  // The peak is tracked frame by frame because gravity can pull the lid down again before the loop
  // ends.
  float highest = lid.y;
  for (int i = 0; i < 25; ++i) {
    app.Frame();
    highest = std::max(highest, Lid().y);
  }
  EXPECT_GT(highest, lid.y + 0.5f) << "the lid flies up";
  EXPECT_LT(Base().y, base.y - 0.3f) << "the base is driven down";
  EXPECT_FALSE(Shown(gift.prizeText));
  // With the 25 frames above, this makes a little over a second since the tap, enough for state 1
  // to become state 2.
  app.RunFor(0.75);
  ASSERT_EQ(gift.stateFlag, 2);
  EXPECT_TRUE(Shown(gift.prizeText));
  EXPECT_EQ(gift.prizeText->text, "+250");
  EXPECT_EQ(lm.PurpleBoxCount(), 250);
  // The same tap that opened the box closes the screen once the state is 2.
  app.TapCanvas({540.f, 960.f});
  EXPECT_TRUE(Shown(pm.HomePanel));
  app.Frame();
  EXPECT_EQ(Overlays(), 0u);
  EXPECT_FALSE(gift.giftTopRb->gameObject().activeInHierarchy()) << "the stage rests while the screen is closed";
}

TEST_F(GiftBox, EveryShowingStartsWithAFreshClosedBox) {
  OpenScreen();
  app.TapCanvas({540.f, 960.f});
  app.RunFor(1.2);
  app.TapCanvas({540.f, 960.f});
  ASSERT_TRUE(Shown(pm.HomePanel));
  app.AdvanceClock(301);
  app.Frame();
  app.TapCanvas(pm.freeGiftButton->rect().center());
  app.RunFor(0.1);
  EXPECT_EQ(gift.stateFlag, 0);
  EXPECT_FALSE(gift.giftTopRb->useGravity);
  // Compared with the current bobbing offset, not a fixed height, because the fresh box is already
  // moving after 0.1 seconds.
  EXPECT_NEAR(gift.giftTopRb->transform().localPosition().y, gift.currentMovement, 1e-4f) << "back on its mount";
  EXPECT_FALSE(Shown(gift.prizeText));
}

}  // namespace
}  // namespace vexa
