// The free gift countdown and screen, and costumes on runners.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ScreensTestSupport.h"
#include "crowd/Player.h"
#include "screens/CostumeManager.h"
#include "screens/GiftManager.h"

namespace vexa {
namespace {

using testing::Shown;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Exercises the free gift and the costumes that its purple boxes can buy. The gift tests move a
// virtual clock against the stored lastGivenGiftDate to check the countdown, then tap through the
// gift screen, where stateFlag goes to 1 while the box opens and to 2 once the gift is revealed
// and paid. The costume tests spend the same purple box counter, then dress a hand-built runner
// and count its visible characters. Dates, counters, unlocked costumes and the chosen costume live
// in the preferences, so what one step stores decides what the next one sees.
class Gift : public ::testing::Test, public testing::Game {
 protected:
  GiftManager& gift = *gm.giftManager;
  // Press and release each get a frame of their own, so the game sees both states; with a single
  // frame after both calls only the release would be left to see.
  void Tap() {
    app.scene().input().SetPointer({540.f, 960.f}, true);
    app.Frame();
    app.scene().input().SetPointer({540.f, 960.f}, false);
    app.Frame();
  }
};

TEST(GiftCountdown, TextIsCutToEightCharacters) {
  // Milliseconds are dropped and negative times show as zero. From one day on a day part comes
  // first, and the cut takes the end of the text: 90'061'000 ms is 1.01:01:01 and loses its last
  // two digits.
  const std::pair<long long, const char*> cases[] = {
      {0, "00:00:00"},         {999, "00:00:00"},        {1000, "00:00:01"},     {299'500, "00:04:59"},
      {300'000, "00:05:00"},   {-5000, "00:00:00"},      {3'599'000, "00:59:59"}, {86'399'999, "23:59:59"},
      {90'061'000, "1.01:01:"}, {900'000'000, "10.10:00"},
  };
  for (auto [ms, text] : cases) EXPECT_EQ(GiftManager::CountdownText(milliseconds(ms)), text) << ms;
}

TEST_F(Gift, CountdownStartsAtFiveMinutesAndNeverGoesNegative) {
  // The stored time keeps whole seconds, so the first reading may already be a second short.
  const std::string first = gift.GetNextGiftTimerText();
  EXPECT_TRUE(first == "00:05:00" || first == "00:04:59") << first;
  // Counted from the stored date, not from the present, so the lost fraction of a second plays no
  // part: 300 - 1.5 leaves 298.5 seconds, shown as 00:04:58.
  app.virtualClock()->SetUtc(gift.lastGivenGiftDate() + milliseconds(1500));
  EXPECT_EQ(gift.GetNextGiftTimerText(), "00:04:58");
  vx::VirtualClock& clock = *app.virtualClock();
  clock.SetUtc(clock.UtcNow() + std::chrono::hours(3));
  EXPECT_EQ(gift.GetNextGiftTimerText(), "00:00:00");
  // A clock set back never locks the gift for longer than one interval: the countdown restarts.
  clock.SetUtc(clock.UtcNow() - std::chrono::hours(4));
  EXPECT_EQ(gift.GetNextGiftTimerText(), "00:05:00");
  // Asking for the text also writes: a stored date that lies in the future is replaced by the
  // present, cut to whole seconds.
  EXPECT_EQ(gift.lastGivenGiftDate(), std::chrono::floor<seconds>(clock.UtcNow()));
  clock.SetUtc(clock.UtcNow() + seconds(300));
  EXPECT_EQ(gift.GetNextGiftTimerText(), "00:00:00");
}

TEST_F(Gift, MissingDateIsStoredAsNow) {
  app.prefs().DeleteKey("lastGivenGiftDate");
  // The getter has a side effect: with no date stored it writes one, so the countdown starts from
  // this read.
  const vx::DateTime t = gift.lastGivenGiftDate();
  EXPECT_TRUE(app.prefs().HasKey("lastGivenGiftDate"));
  EXPECT_LE(app.scene().clock().UtcNow() - t, seconds(1));
  EXPECT_FALSE(app.prefs().dirty()) << "the gift time is saved at once";
}

TEST_F(Gift, OpeningTheBoxThenCollectingPaysOnceAndRestartsTheCountdown) {
  SetLevel(2);
  vx::VirtualClock& clock = *app.virtualClock();
  // One second more than the five-minute interval. The frame that follows is needed because the
  // button's state is refreshed there, not when the clock is set.
  clock.SetUtc(clock.UtcNow() + seconds(301));
  app.Frame();
  ASSERT_TRUE(pm.freeGiftButton->interactable);
  pm.freeGiftButton->Click();
  EXPECT_TRUE(Shown(pm.GiftPanel));
  EXPECT_TRUE(Shown(pm.FadePanel));
  EXPECT_TRUE(Shown(gift.openText));
  // The count goes up when the screen opens, before anything is paid, so it counts showings and
  // not gifts received.
  EXPECT_EQ(gift.givenGiftCount(), 1);
  EXPECT_TRUE(gift.giftCanvasOpened());
  // Exactly one of the four gift objects may be visible, here the last.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Shown(gift.GiftList[i]), i == 3);

  Tap();  // opens
  EXPECT_EQ(gift.stateFlag, 1);
  EXPECT_FALSE(Shown(gift.openText));
  Tap();  // ignored while opening
  EXPECT_EQ(gift.stateFlag, 1);
  EXPECT_EQ(lm.PurpleBoxCount(), 0);
  app.RunFor(1.0);
  EXPECT_EQ(gift.stateFlag, 2);
  EXPECT_TRUE(Shown(gift.continueText));
  EXPECT_EQ(lm.PurpleBoxCount(), 250) << "paid as soon as it is revealed";
  EXPECT_FALSE(app.prefs().dirty()) << "and saved at once";
  Tap();  // back home
  EXPECT_EQ(lm.PurpleBoxCount(), 250);
  EXPECT_TRUE(Shown(pm.HomePanel));
  EXPECT_FALSE(Shown(pm.GiftPanel));
  const std::string restarted = gift.GetNextGiftTimerText();
  EXPECT_TRUE(restarted == "00:05:00" || restarted == "00:04:59") << restarted;
  // The panel is closed and the gift already paid; without a guard for each showing, this call
  // would add another 250.
  gift.CollectGiftPrice();
  EXPECT_EQ(lm.PurpleBoxCount(), 250) << "paid at most once per showing";
}

TEST_F(Gift, CloseIsRefusedInTheFirstHalfSecond) {
  pm.OpenGiftPanel();
  app.Frame();
  // Only one frame has passed since the panel opened, so the request is ignored and the panel
  // stays. The same call works once half a second has gone by.
  gift.Close();
  EXPECT_TRUE(Shown(pm.GiftPanel));
  app.RunFor(0.5);
  gift.Close();
  EXPECT_TRUE(Shown(pm.HomePanel));
  EXPECT_EQ(lm.PurpleBoxCount(), 0) << "leaving without collecting pays nothing";
}

TEST_F(Gift, TheBoxBobsWithinItsRange) {
  float lo = 0.f, hi = 0.f;
  // Stepped by hand, without frames or input. The 2000 steps must carry the box to both ends of
  // its swing, or the checks on hi and lo fail.
  for (int i = 0; i < 2000; ++i) {
    gift.FixedUpdate();
    lo = std::min(lo, gift.currentMovement);
    hi = std::max(hi, gift.currentMovement);
  }
  EXPECT_NEAR(hi, 0.325f, 0.01f);
  EXPECT_NEAR(lo, -0.325f, 0.01f);
}

// One game runs at a time in a process, so this one has no fixture.
TEST(GiftRestart, EveryStartRestartsTheCountdownAndARevealedGiftIsKept) {
  const auto dir = std::filesystem::temp_directory_path() / ("vexa-gift-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  // Both rounds share one folder: the first leaves with the gift revealed, and the second must
  // find its 250 boxes while its own countdown starts anew.
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    {
      // The stored gift fell due an hour before this start.
      vx::PrefStore store(dir);
      // Written and saved through a store of its own, which is closed before the game opens the
      // same folder. By this date the gift would be due at once, yet the text below must show a
      // full interval.
      store.SetString("lastGivenGiftDate", vx::FormatDateTime(vx::VirtualClock().UtcNow() - std::chrono::hours(1)));
      ASSERT_TRUE(store.Save());
    }
    GameOptions o;
    o.dataDir = dir;
    GameApp app(o);
    GiftManager& gift = *app.game().giftManager;
    const std::string text = gift.GetNextGiftTimerText();
    EXPECT_TRUE(text == "00:05:00" || text == "00:04:59") << text;
    // The gift revealed before the app was left is kept.
    EXPECT_EQ(app.game().levelManager->PurpleBoxCount(), start == 0 ? 0 : 250);
    if (start == 0) {
      // The gift screen is left with the box open, before the tap that closes it.
      app.game().panelManager->OpenGiftPanel();
      app.Tap({540.f, 960.f});
      app.RunFor(1.0);
      // The game is destroyed right after this with the gift screen still open, so the boxes
      // survive only because they were saved at the reveal and not on closing.
      ASSERT_EQ(gift.stateFlag, 2);
    }
  }
  std::filesystem::remove_all(dir);
}

class Costumes : public ::testing::Test, public testing::Game {
 protected:
  CostumeManager& costumes = *gm.costumeManager;
  // A runner-shaped object: every costume character, hidden, where the costume table expects it.
  Player& MakeRunner() {
    vx::GameObject& runner = app.scene().CreateObject("Runner");
    runner.SetActive(false);
    vx::GameObject& extra = app.scene().CreateObject("ExtraChars", &runner.transform());
    // Covers the whole id range of 1 to 22. Characters marked extra go under ExtraChars and the
    // others directly under the runner, which is the layout the paths from CharacterOf describe.
    for (int id = 1; id <= 22; ++id) {
      const auto path = CostumeManager::CharacterOf(id);
      vx::GameObject& c = app.scene().CreateObject(path.name, path.extra ? &extra.transform() : &runner.transform());
      // All start hidden, so a character found visible later was switched on by DressPlayer.
      c.SetActive(false);
    }
    return runner.AddComponent<Player>();
  }
  bool Visible(Player& p, const char* path) {
    // Looks at the character's own switch, because the runner above it was made inactive.
    vx::Transform* t = p.transform().FindDeep(path);
    return t && t->gameObject().activeSelf();
  }
};

TEST_F(Costumes, FreshInstallWearsAndOwnsOnlyThePolice) {
  EXPECT_EQ(costumes.CostumeID(), 1);
  EXPECT_TRUE(costumes.IsCostumeAvailable(1));
  for (int id = 2; id <= 22; ++id) EXPECT_FALSE(costumes.IsCostumeAvailable(id)) << id;
}

TEST_F(Costumes, BuyingSevenThenWearingItAgain) {
  lm.SetPurpleBoxCount(250);
  // One call both buys and wears: the price of 200 leaves 50 of the 250 boxes.
  costumes.ChangeCostume(7);
  EXPECT_EQ(lm.PurpleBoxCount(), 50);
  EXPECT_EQ(costumes.CostumeID(), 7);
  EXPECT_TRUE(app.prefs().HasKey("charCostumeStatus7"));
  costumes.ChangeCostume(1);
  costumes.ChangeCostume(7);
  EXPECT_EQ(lm.PurpleBoxCount(), 50);
  // The first costume is owned from the start, so wearing it leaves no status key behind. Code
  // that looks for owned costumes by key alone would miss it.
  EXPECT_FALSE(app.prefs().HasKey("charCostumeStatus1"));
}

TEST_F(Costumes, DressingShowsTheChosenCharacterOnly) {
  const std::pair<int, const char*> cases[] = {
      {15, "Character_Female_Police"}, {20, "Character_Roadworker"}, {1, "Character_Male_Police"},
      {6, "Character_FastFoodGuy"},
  };
  for (auto [id, name] : cases) {
    SCOPED_TRACE(name);
    // Unlocks the costume in the store without paying. Without this the runner would be dressed as
    // the police, as for any locked choice.
    app.prefs().SetString(CostumeManager::StatusKey(id), "True");
    costumes.SetCostumeID(id);
    Player& p = MakeRunner();
    costumes.DressPlayer(p);
    EXPECT_TRUE(Visible(p, name));
    const auto path = CostumeManager::CharacterOf(id);
    // Find looks only at direct children, while the Visible helper searches the whole tree, so
    // this tells the two places apart.
    EXPECT_EQ(p.transform().Find(name) != nullptr, !path.extra) << "direct child or inside ExtraChars";
    int shown = 0;
    for (int other = 1; other <= 22; ++other) shown += Visible(p, CostumeManager::CharacterOf(other).name);
    EXPECT_EQ(shown, 1);
  }
}

TEST_F(Costumes, AStoredChoiceThatIsNoCostumeOrLockedDressesThePolice) {
  // 0 and 23 lie just outside the valid ids. Whatever is stored, a runner must end up with exactly
  // one visible character, not with none.
  for (int id : {0, 23, -7, 9}) {  // 9 is a costume, but not unlocked
    SCOPED_TRACE(id);
    costumes.SetCostumeID(id);
    Player& p = MakeRunner();
    costumes.DressPlayer(p);
    EXPECT_TRUE(Visible(p, "Character_Male_Police"));
    int shown = 0;
    for (int other = 1; other <= 22; ++other) shown += Visible(p, CostumeManager::CharacterOf(other).name);
    EXPECT_EQ(shown, 1);
  }
}

TEST_F(Costumes, ALockedCostumeIsNeverBoughtOnCredit) {
  // One box short of the price of 200. A refusal must leave the boxes, the lock and the worn
  // costume as they were.
  lm.SetPurpleBoxCount(199);
  EXPECT_FALSE(costumes.ChangeCostume(7));
  EXPECT_EQ(lm.PurpleBoxCount(), 199);
  EXPECT_FALSE(costumes.IsCostumeAvailable(7));
  EXPECT_EQ(costumes.CostumeID(), 1);
  EXPECT_FALSE(costumes.ChangeCostume(23));
  EXPECT_EQ(costumes.CostumeID(), 1);
  // Exactly the price is enough and leaves zero.
  lm.SetPurpleBoxCount(200);
  EXPECT_TRUE(costumes.ChangeCostume(7));
  EXPECT_EQ(lm.PurpleBoxCount(), 0);
}

}  // namespace
}  // namespace vexa
