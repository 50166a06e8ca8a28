// The level sequence and the placement rule: every segment, gate and trap at its z.
#include "platform/core/Math.h"
#include "track/TrackFixture.h"

namespace vexa::testing {
namespace {

// Builds chosen levels through the game's own reset and checks what ends up under "Stacks" against
// positions worked out by hand. The numbers follow one rule: elements lie 30 apart in z, and a
// gate or trap slot pushes everything behind it back by another 15. Tuning has to be set before
// Build, because the layout is made inside that call. The later tests turn to the reset itself:
// what it must replace, what it must leave alone, and how soon old objects go out of play.
class TrackBuilderTest : public TrackFixture {};

// Level 2 has three elements; gates from level 2 on by default, traps from 8.
TEST_F(TrackBuilderTest, WorkedExampleWithGatesPlacesEveryItemOnItsSlot) {
  Build(2);
  ASSERT_EQ(ground().fixedGameElementsCount, 3);
  ASSERT_EQ(Named("Bin").size(), 1u);
  EXPECT_NEAR(Named("Bin")[0]->transform().position().z, 9.65f, 1e-5f);
  // With one gate per element the effective pitch is 30 + 15 = 45. Element i has its gate at 20 +
  // 45i, its boxes 15 further on and its bins 15 after those, so element 1 gives 65, 80 and 95.
  // The finish stands 5 past the last bin row, at 140 + 5 = 145.
  ExpectZs(NamedZs("Counter"), {20, 65, 110});
  ExpectZs(SegmentZs(StackType::DynamicBox), {35, 80, 125});
  ExpectZs(SegmentZs(StackType::Bin), {50, 95, 140});
  ExpectZs(SegmentZs(StackType::Finish), {145});
  std::vector<float> roads = SegmentZs(StackType::Road);
  // Segments come back in child order under "Stacks", which need not be z order once slots add
  // roads of their own. Three elements and three gates give six roads.
  std::sort(roads.begin(), roads.end());
  ExpectZs(roads, {10, 40, 70, 100, 130, 160});
  EXPECT_TRUE(Named("Trap").empty());

  // The finish dressing stands 5.55 past its anchor, turned to span the road.
  vx::GameObject* finish = Segments(StackType::Finish)[0];
  ASSERT_EQ(finish->transform().childCount(), 1u);
  const vx::Transform& dressing = *finish->transform().GetChild(0);
  EXPECT_NEAR(dressing.position().z, 150.55f, 1e-4f);
  EXPECT_NEAR(dressing.position().x, 0.59f, 1e-5f);
  EXPECT_NEAR(dressing.position().y, -2.6f, 1e-5f);
  EXPECT_NEAR(dressing.eulerAngles().y, 90.f, 1e-3f);
}

TEST_F(TrackBuilderTest, WorkedExampleBelowGateLevelHasNoSlotShift) {
  // Gates now begin at level 3, so level 2 has none. Boxes take the place the gate had, at 20 +
  // 30i, bins follow at 35 + 30i, and there is just one road per element.
  SetTuning("rc_fcl", 3);
  Build(2);
  EXPECT_TRUE(Named("Counter").empty());
  ExpectZs(SegmentZs(StackType::DynamicBox), {20, 50, 80});
  ExpectZs(SegmentZs(StackType::Bin), {35, 65, 95});
  ExpectZs(SegmentZs(StackType::Finish), {100});
  ExpectZs(SegmentZs(StackType::Road), {10, 40, 70});
}

TEST_F(TrackBuilderTest, TrapSlotAndGatesShareTheSlotLineAndEachAddARoad) {
  SetTuning("rc_ftl", 2);
  Build(2);
  // The trap slot sits in element 1, between its gate and its boxes. Element 2 therefore has three
  // slots in front of it, and its gate lands at 60 + 20 + 3 * 15 = 125 instead of 110. Three
  // elements plus four slots make the seven roads below.
  ExpectZs(NamedZs("Counter"), {20, 65, 125});
  ExpectZs(NamedZs("Trap"), {80});
  ExpectZs(SegmentZs(StackType::DynamicBox), {35, 95, 140});
  ExpectZs(SegmentZs(StackType::Bin), {50, 110, 155});
  ExpectZs(SegmentZs(StackType::Finish), {160});
  std::vector<float> roads = SegmentZs(StackType::Road);
  std::sort(roads.begin(), roads.end());
  ExpectZs(roads, {10, 40, 70, 100, 130, 160, 190});
  EXPECT_EQ(ground().trapStackCount, 4);
}

// The expected number counts trap objects, not slots. Level 4 with rc_ftl 0 gets two slots of one
// trap, while level 2 with rc_ftl -10 has only three elements and so one slot, but lies 12 levels
// above the first trap level and gets two traps in it.
TEST_F(TrackBuilderTest, SecondTrapSlotOnlyOnTheFourthElement) {
  struct Case {
    int gameLevel;
    int ftl;
    std::size_t traps;
  };
  // Level 4 has four elements, level 2 three.
  for (const Case c : {Case{4, 0, 2}, Case{4, 1, 1}, Case{2, -10, 2}, Case{2, 0, 1}, Case{4, 5, 0}}) {
    SetTuning("rc_ftl", c.ftl);
    // Moves gates far out of reach, so that traps alone take up slots.
    SetTuning("rc_fcl", 100);
    Build(c.gameLevel);
    EXPECT_EQ(Named("Trap").size(), c.traps) << "level " << c.gameLevel << " rc_ftl " << c.ftl;
  }
}

TEST_F(TrackBuilderTest, TwoTrapsPerSlotFromEightLevelsAboveTheFirstTrapLevel) {
  // Level 12 (four elements with rc_msc 4), rc_ftl 4: slots at elements 1 and 3, two traps each.
  SetTuning("rc_msc", 4);
  SetTuning("rc_ftl", 4);
  SetTuning("rc_fcl", 100);
  Build(12);
  ASSERT_EQ(ground().fixedGameElementsCount, 4);
  // Slot of element 1 at 30 + 20 + 0 = 50, of element 3 at 90 + 20 + 15 = 125.
  ExpectZs(NamedZs("Trap"), {45, 55, 120, 130});
  // The count is of slots, not traps: the four traps stand in pairs, 5 before and 5 behind each
  // slot's z.
  EXPECT_EQ(ground().trapStackCount, 2);
  for (vx::GameObject* t : Named("Trap")) EXPECT_NEAR(t->transform().position().x, 0.f, 1e-6f);
}

TEST_F(TrackBuilderTest, BonusLevelLaysFourBoxSegmentsOnFixedRoads) {
  Build(3);
  ASSERT_TRUE(level().IsBonusLevel());
  EXPECT_TRUE(Named("Bin").empty());
  EXPECT_TRUE(Named("Counter").empty());
  ExpectZs(SegmentZs(StackType::Road), {10, 40, 70, 100});
  ExpectZs(SegmentZs(StackType::Finish), {130});
  const auto bonus = Segments(StackType::BonusBox);
  ASSERT_EQ(bonus.size(), 4u);
  const float starts[4] = {10, 40, 70, 100};
  for (std::size_t s = 0; s < 4; ++s) {
    // A bonus segment stays at the origin and its boxes carry the z themselves, so the start has
    // to be read from the nearest box and not from the segment.
    EXPECT_EQ(bonus[s]->transform().position(), vx::Vec3(0.f));
    ASSERT_EQ(bonus[s]->transform().childCount(), 56u);
    float minZ = 1e9f;
    for (vx::GameObject* box : Children(*bonus[s])) minZ = std::min(minZ, box->transform().position().z);
    EXPECT_NEAR(minZ, starts[s], 1e-4f);
  }
}

TEST_F(TrackBuilderTest, BonusBuildKeepsTheElementCountsOfThePreviousLevel) {
  Build(2);
  ASSERT_EQ(ground().fixedGameElementsCount, 3);
  Build(3);
  // Level 3 is a bonus level and is laid out without elements, so both counts still hold the 3
  // from level 2. They say nothing about the bonus track.
  EXPECT_EQ(ground().fixedGameElementsCount, 3);
  EXPECT_EQ(ground().activeGameElementCount, 3);
}

TEST_F(TrackBuilderTest, OneElementStillBuildsABinRowAndAFinish) {
  SetTuning("rc_msc", 1);
  Build(5);
  EXPECT_EQ(ground().fixedGameElementsCount, 1);
  EXPECT_EQ(Segments(StackType::DynamicBox).size(), 1u);
  EXPECT_EQ(Segments(StackType::Bin).size(), 1u);
  EXPECT_EQ(Segments(StackType::Finish).size(), 1u);
}

TEST_F(TrackBuilderTest, CreateGameElementAfterTheBuildAddsNothing) {
  Build(5);
  const std::size_t before = stacks().transform().childCount();
  // Neither the index after the last element nor a repeat of the first may add a segment or a
  // second finish.
  ground().CreateGameElement(ground().activeGameElementCount);
  ground().CreateGameElement(0);
  EXPECT_EQ(stacks().transform().childCount(), before);
  EXPECT_EQ(Segments(StackType::Finish).size(), 1u);
}

TEST_F(TrackBuilderTest, RoadSegmentHoldsFiveTilesAnchoredOnTheRightEdge) {
  Build(2);
  vx::GameObject* road = Segments(StackType::Road)[0];
  const float z = road->transform().position().z;
  ASSERT_EQ(road->transform().childCount(), 5u);
  for (std::size_t d = 0; d < 5; ++d) {
    const vx::Vec3 p = road->transform().GetChild(d)->position();
    EXPECT_NEAR(p.x, 5.f, 1e-6f);
    // Tiles step by 10, so a segment at 10 has tiles at 10 to 50 while the next segment starts at
    // 40. Neighbouring segments overlap by two tiles.
    EXPECT_NEAR(p.z, z + 10.f * static_cast<float>(d), 1e-4f);
  }
}

TEST_F(TrackBuilderTest, ResetReplacesTheLevelAndPutsTheBuildingsBack) {
  Build(5);
  vx::GameObject* rows[4] = {ground().buildingsLeftOne, ground().buildingsLeftTwo, ground().buildingsRightOne,
                             ground().buildingsRightTwo};
  const vx::Vec3 start[4] = {{-20.5f, 0.3f, 105.f}, {-20.5f, 0.3f, 278.5f}, {20.7f, -0.3f, 47.f},
                             {20.7f, -0.3f, 220.5f}};
  for (int r = 0; r < 4; ++r) {
    ASSERT_NE(rows[r], nullptr);
    EXPECT_EQ(rows[r]->transform().position(), start[r]);
    EXPECT_FALSE(rows[r]->transform().IsChildOf(stacks().transform()));
    // Rows on one side start 173.5 apart, so 347 is the two-row jump of a leapfrog. The rebuild
    // has to undo it on the same row objects, not make new rows.
    rows[r]->transform().SetPosition(start[r] + vx::Vec3(0.f, 0.f, 347.f));
  }
  EXPECT_NEAR(rows[2]->transform().eulerAngles().y, 180.f, 1e-3f);
  const std::uint64_t lastOldId = LastId();

  Build(5, 7);
  EXPECT_EQ(ground().buildingsLeftOne, rows[0]);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(rows[r]->transform().position(), start[r]);
  EXPECT_EQ(Segments(StackType::Finish).size(), 1u);
  // Level 5 has gates but no traps by default, so slots and gates must match. A count carried over
  // from the first build would come out too high.
  EXPECT_EQ(static_cast<std::size_t>(ground().trapStackCount), Named("Counter").size());
  for (vx::GameObject* c : Children(stacks())) EXPECT_GT(c->id(), lastOldId) << "old " << c->name << " kept";
}

TEST_F(TrackBuilderTest, ResetBeforeTheFirstBuildingsOnlyEmptiesTheStacks) {
  Build(5);
  vx::GameObject* row = ground().buildingsLeftOne;
  ASSERT_NE(row, nullptr);
  row->transform().SetPosition({-20.5f, 0.3f, 452.f});  // as if it had leapfrogged
  ASSERT_GT(stacks().transform().childCount(), 0u);
  const std::size_t objects = [&] {
    std::size_t n = 0;
    scene().ForEachObject([&](const vx::GameObject&) { ++n; });
    return n;
  }();
  // Counts descendants at every depth, since tiles and boxes go together with their segments and
  // childCount sees only the top level.
  const std::size_t inStacks = [&] {
    std::size_t n = 0;
    scene().ForEachObject([&](const vx::GameObject& o) { n += o.transform().IsChildOf(stacks().transform()); });
    return n - 1;  // not "Stacks" itself
  }();

  // A second builder that has not made its rows yet: the reset leaves every row where it is.
  auto& fresh = scene().CreateObject("FreshGround").AddComponent<GroundManager>();
  // Both builders must share one container, or the reset below would empty a different one and
  // prove nothing.
  ASSERT_EQ(fresh.Stacks, &stacks());
  fresh.buildingBlockTemplate = ground().buildingBlockTemplate;
  fresh.trapStackCount = 3;
  fresh.ResetMap();
  EXPECT_EQ(fresh.trapStackCount, 0);
  EXPECT_EQ(stacks().transform().childCount(), 0u);
  EXPECT_EQ(fresh.buildingsLeftOne, nullptr);
  EXPECT_EQ(row->transform().position().z, 452.f);
  std::size_t after = 0;
  scene().ForEachObject([&](const vx::GameObject&) { ++after; });
  EXPECT_EQ(after, objects - inStacks + 1) << "only the track went, and the new builder came";
}

TEST_F(TrackBuilderTest, ResetInsideAFrameSwitchesTheOldLevelOffAtOnce) {
  Build(5);
  // As when the game-over screen resets from a button press: the old objects are destroyed
  // only at the end of the frame, but must be out of play straight away.
  struct Resetter : vx::Behaviour {
    void Update() override {
      if (done) return;
      done = true;
      // The list has to be taken before the reset, because afterwards the container also holds the
      // new level. The pointers stay usable within this Update, as destruction waits for the end
      // of the frame.
      std::vector<vx::GameObject*> old;
      for (vx::Transform* t : scene().Find("Stacks")->transform().children()) old.push_back(&t->gameObject());
      GameManager::Current->ResetScene();
      for (vx::GameObject* o : old) stillActive += o->activeInHierarchy() ? 1 : 0;
    }
    bool done = false;
    int stillActive = 0;
  };
  const std::uint64_t lastOldId = LastId();
  auto& resetter = scene().CreateObject("Resetter").AddComponent<Resetter>();
  app->Frame();
  ASSERT_TRUE(resetter.done);
  EXPECT_EQ(resetter.stillActive, 0);
  for (vx::GameObject* c : Children(stacks())) EXPECT_GT(c->id(), lastOldId);
}

TEST_F(TrackBuilderTest, ClearActiveElementsEmptiesShotsAndOnALossRunners) {
  Build(5);
  vx::GameObject& polices = *scene().Find("Polices");
  vx::GameObject& bullets = *scene().Find("Bullets");
  // These are bare objects without a Bullet component, so clearing has to go by the container they
  // are in.
  for (int n = 0; n < 3; ++n) scene().CreateObject("shot", &bullets.transform());
  const std::size_t runners = polices.transform().childCount();
  ASSERT_GT(runners, 0u);

  ground().ClearActiveElements(true);
  EXPECT_EQ(bullets.transform().childCount(), 0u);
  EXPECT_EQ(polices.transform().childCount(), runners);

  scene().CreateObject("shot", &bullets.transform());
  // False stands for a lost level, where the runners go as well. After a win, above, they are
  // kept.
  ground().ClearActiveElements(false);
  EXPECT_EQ(bullets.transform().childCount(), 0u);
  EXPECT_EQ(polices.transform().childCount(), 0u);
  ground().ClearActiveElements(false);  // empty containers: nothing to do
  EXPECT_EQ(polices.transform().childCount(), 0u);
}

}  // namespace
}  // namespace vexa::testing
