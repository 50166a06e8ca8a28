// Segments switching off behind the play area, bin labels revealed ahead of it, and the
// building rows leapfrogging.
#include "platform/render/components/Label3D.h"
#include "track/TrackFixture.h"
#include "track_objects/Bin.h"

namespace vexa::testing {
namespace {

class StackActivationTest : public TrackFixture {
 protected:
  // Puts the world clock at g and runs one frame with it held there.
  void ClockAt(float g) {
    gm().status = GameStatus::Win;  // the clock stands still outside Waiting and Playing
    gm().gameZPosition = g;
    app->Frame();
  }
  vx::GameObject* SegmentAt(StackType type, float z) {
    for (vx::GameObject* s : Segments(type))
      if (s->transform().position().z == z) return s;
    return nullptr;
  }
};

TEST_F(StackActivationTest, SegmentsSwitchOffOnceThePlayAreaHasPassedThem) {
  struct Case {
    StackType type;
    float z;
    float reach;  // how far past z the clock may go before the segment goes
  };
  // Level 2: boxes 35, bins 50, finish 145, roads 10 ... 160.
  for (const Case c : {Case{StackType::Road, 40.f, 50.f}, Case{StackType::DynamicBox, 35.f, 20.f},
                       Case{StackType::Bin, 50.f, 20.f}, Case{StackType::Finish, 145.f, 20.f}}) {
    Build(2);
    vx::GameObject* seg = SegmentAt(c.type, c.z);
    ASSERT_NE(seg, nullptr) << ToString(c.type);
    ClockAt(c.z + c.reach);
    EXPECT_TRUE(seg->activeSelf()) << ToString(c.type) << " at exactly z + " << c.reach;
    ClockAt(c.z + c.reach + 0.01f);
    EXPECT_FALSE(seg->activeSelf()) << ToString(c.type);
  }
}

TEST_F(StackActivationTest, BonusSegmentsStayForTheWholeLevel) {
  Build(3);
  ClockAt(1000.f);
  for (vx::GameObject* s : Segments(StackType::BonusBox)) EXPECT_TRUE(s->activeSelf());
  for (vx::GameObject* s : Segments(StackType::Road)) EXPECT_FALSE(s->activeSelf());
}

TEST_F(StackActivationTest, BinLabelsShowWhenTheRowComesWithinOneElementPitch) {
  Build(2);
  // The second row (anchor 95) is processed once 95 < G + 30.
  vx::GameObject* row = SegmentAt(StackType::Bin, 95.f);
  ASSERT_NE(row, nullptr);
  std::vector<Bin*> bins;
  for (vx::GameObject* c : Children(*row)) bins.push_back(c->GetComponent<Bin>());
  ASSERT_FALSE(bins.empty());
  for (Bin* b : bins) EXPECT_FALSE(b->pointText->gameObject().activeSelf());
  ClockAt(65.f);
  for (Bin* b : bins) EXPECT_FALSE(b->pointText->gameObject().activeSelf()) << "95 < 65 + 30 is false";
  ClockAt(65.01f);
  for (Bin* b : bins) EXPECT_TRUE(b->pointText->gameObject().activeSelf());
  EXPECT_TRUE(row->GetComponent<Stack>()->isBinsProcessed);
}

TEST_F(StackActivationTest, FirstRowShowsAtOnceAndIsScaledByTheCrowdWhenProcessed) {
  SetTuning("rc_bprbpc", 0.95f);
  level().SetHealthLevel(11);
  Build(2);  // eleven idle runners are spawned after the build
  vx::GameObject* row = Segments(StackType::Bin)[0];
  std::vector<std::pair<Bin*, float>> bins;
  for (vx::GameObject* c : Children(*row)) {
    Bin* b = c->GetComponent<Bin>();
    EXPECT_TRUE(b->pointText->gameObject().activeSelf()) << "shown by the build itself";
    bins.push_back({b, b->point});
  }
  ASSERT_EQ(crowd().controlledPlayersList.size(), 11u);
  app->Frame();  // anchor 50 < 0 + 30 is false: not yet processed
  for (auto& [b, before] : bins) EXPECT_EQ(b->point, before);
  ClockAt(20.01f);
  for (auto& [b, before] : bins) EXPECT_FLOAT_EQ(b->point, before + 0.95f * 10.f * before);
}

TEST_F(StackActivationTest, WithALongPitchTheFirstRowIsProcessedAtTheLevelStart) {
  // Pitch 50 and no gates: the first row stands at 25 + 20 = 45, within one pitch of G = 0,
  // so the first frame processes it while the game still waits; the second (95) is not.
  ground().stackLength = 50.f;
  SetTuning("rc_fcl", 100);
  SetTuning("rc_bprbpc", 0.5f);
  level().SetHealthLevel(3);
  Build(2);
  ASSERT_EQ(gm().status, GameStatus::Waiting);
  vx::GameObject* first = SegmentAt(StackType::Bin, 45.f);
  vx::GameObject* second = SegmentAt(StackType::Bin, 95.f);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  std::vector<std::pair<Bin*, float>> bins;
  for (vx::GameObject* c : Children(*first)) bins.push_back({c->GetComponent<Bin>(), c->GetComponent<Bin>()->point});
  app->Frame();
  EXPECT_EQ(gm().gameZPosition, 0.f);
  EXPECT_TRUE(first->GetComponent<Stack>()->isBinsProcessed);
  EXPECT_FALSE(second->GetComponent<Stack>()->isBinsProcessed);
  for (auto& [b, before] : bins) EXPECT_FLOAT_EQ(b->point, before + 0.5f * 2.f * before);
  app->Frame();  // processed once only
  for (auto& [b, before] : bins) EXPECT_FLOAT_EQ(b->point, 2.f * before);
}

TEST_F(StackActivationTest, ProcessingTouchesOnlyDirectChildrenTaggedBin) {
  level().SetHealthLevel(5);
  Build(2);
  vx::GameObject* row = SegmentAt(StackType::Bin, 95.f);
  ASSERT_NE(row, nullptr);
  std::vector<vx::GameObject*> lanes = Children(*row);
  ASSERT_GE(lanes.size(), 2u);
  // One bin one level down, and one that has lost its tag: neither is the segment's own.
  vx::GameObject& holder = scene().CreateObject("Holder", &row->transform());
  lanes[0]->transform().SetParent(&holder.transform(), true);
  lanes[1]->tag = "Untagged";
  std::vector<float> before;
  for (vx::GameObject* l : lanes) before.push_back(l->GetComponent<Bin>()->point);

  ClockAt(66.f);
  for (std::size_t i = 0; i < lanes.size(); ++i) {
    Bin* b = lanes[i]->GetComponent<Bin>();
    const bool own = i >= 2;
    EXPECT_EQ(b->pointText->gameObject().activeSelf(), own) << i;
    EXPECT_EQ(b->point != before[i], own) << i;
  }
}

TEST_F(StackActivationTest, BuildingRowJumpsTwoRowLengthsAheadOnceLeftBehind) {
  Build(2);
  vx::GameObject* row = ground().buildingsRightOne;
  ASSERT_EQ(row->transform().position().z, 47.f);
  ClockAt(163.75f);
  EXPECT_EQ(row->transform().position().z, 47.f);
  ClockAt(163.76f);
  EXPECT_EQ(row->transform().position().z, 394.f);
  EXPECT_EQ(ground().buildingsLeftOne->transform().position().z, 105.f);
}

TEST_F(StackActivationTest, PassingABinRowBuildsNothingOnceTheLevelIsComplete) {
  Build(2);
  const std::size_t before = stacks().transform().childCount();
  ClockAt(200.f);
  EXPECT_EQ(stacks().transform().childCount(), before);
}

}  // namespace
}  // namespace vexa::testing
