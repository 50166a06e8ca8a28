// Counter gates: the labels, the draw that never offers two bad choices, and the crowd arithmetic.
#include <set>
#include <tuple>

#include "platform/render/components/Label3D.h"
#include "platform/render/components/Renderer.h"
#include "track_objects/Counter.h"
#include "track_objects/CounterPlane.h"
#include "track_objects/ObjectsFixture.h"

namespace vexa::testing {
namespace {

// Checks counter gates from the drawing of their two planes to the change they make to the crowd.
// A frame after building lets each gate fill its planes; tests then either inspect that draw over
// many seeds or call Init on a plane to fix its operation and value. Crossings are made by calling
// a plane's trigger callback with a runner's collider. Both planes share the gate's isActive flag,
// so one crossing spends the whole gate.
class CounterTest : public ObjectsFixture {
 protected:
  // Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. A
  // level without gates yields null, and the caller has to deal with it.
  Counter* FirstGate() {
    auto gates = Named("Counter");
    EXPECT_FALSE(gates.empty());
    return gates.empty() ? nullptr : gates[0]->GetComponent<Counter>();
  }
};

TEST_F(CounterTest, LabelAndBoardFollowTheOperationAndValue) {
  Build(2);
  app->Frame();  // the gates draw their planes when they start
  Counter* gate = FirstGate();
  ASSERT_NE(gate, nullptr);
  ASSERT_NE(gate->leftPlane, nullptr);
  ASSERT_NE(gate->rightPlane, nullptr);
  CounterPlane& plane = *gate->leftPlane;
  struct Case {
    CountOperation op;
    int value;
    const char* text;
    bool blue;
  };
  // Division is stored as a negative multiplier, so -3 divides by three. The sign of the value
  // alone picks the board: x1 is blue although it changes nothing. The split string literals keep
  // the digit from being read as part of the hex escape before it.
  for (const Case c : {Case{CountOperation::Addition, 4, "+4", true}, Case{CountOperation::Addition, -5, "-5", false},
                       Case{CountOperation::Multiplication, 2, "x2", true},
                       Case{CountOperation::Multiplication, 1, "x1", true},
                       Case{CountOperation::Multiplication, -1, "\xC3\xB7" "1", false},
                       Case{CountOperation::Multiplication, -3, "\xC3\xB7" "3", false}}) {
    plane.Init(c.op, c.value);
    EXPECT_EQ(plane.valueText->text, c.text);
    const vx::Material* board = plane.gameObject().GetComponent<vx::Renderer>()->material;
    EXPECT_EQ(board, c.blue ? gate->blueMat : gate->redMat) << c.text;
  }
}

TEST_F(CounterTest, RandomValuesAreNeverZeroAndCoverTheirRanges) {
  Build(2);
  app->Frame();
  CounterPlane& plane = *FirstGate()->leftPlane;
  std::set<int> add, mul;
  for (int n = 0; n < 400; ++n) {
    // Init without a value draws one at random, so a single plane can be drawn again and again.
    plane.Init(CountOperation::Addition);
    add.insert(plane.value);
    plane.Init(CountOperation::Multiplication);
    mul.insert(plane.value);
  }
  // Comparing whole sets fails on a missing value as well as on a stray one, zero included. 400
  // draws make it very unlikely that a possible value is missed by chance.
  EXPECT_EQ(add, (std::set<int>{-5, -4, -3, -2, -1, 1, 2, 3, 4}));
  EXPECT_EQ(mul, (std::set<int>{-3, -2, -1, 1, 2}));
}

TEST_F(CounterTest, NoGateOffersTwoNegativeChoices) {
  int multiplying = 0, planes = 0, bothPositive = 0;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    Build(10, seed);
    app->Frame();
    for (vx::GameObject* obj : Named("Counter")) {
      Counter* gate = obj->GetComponent<Counter>();
      ASSERT_NE(gate->leftPlane, nullptr);
      EXPECT_FALSE(gate->leftPlane->value < 0 && gate->rightPlane->value < 0);
      bothPositive += gate->leftPlane->value > 0 && gate->rightPlane->value > 0;
      for (CounterPlane* p : {gate->leftPlane, gate->rightPlane}) {
        ++planes;
        multiplying += p->operation == CountOperation::Multiplication;
      }
    }
  }
  // Without this, a draw that gave every gate one bad side would also satisfy the rule above.
  EXPECT_GT(bothPositive, 0);
  // One plane in five multiplies.
  EXPECT_NEAR(static_cast<double>(multiplying) / planes, 0.2, 0.06);
}

TEST_F(CounterTest, CrossingResizesTheCrowd) {
  struct Case {
    int crowd;
    CountOperation op;
    int value;
    std::size_t expected;
  };
  // Division drops the remainder: 10 by 3 and 7 by 2 both leave 3. Dividing or multiplying by 1
  // keeps all 10 but still spends the gate, and 200 doubled would be 400, so it stops at 300.
  for (const Case c : {Case{10, CountOperation::Addition, 3, 13}, Case{10, CountOperation::Multiplication, 2, 20},
                       Case{10, CountOperation::Multiplication, -3, 3}, Case{10, CountOperation::Addition, -5, 5},
                       Case{10, CountOperation::Multiplication, 1, 10}, Case{10, CountOperation::Multiplication, -1, 10},
                       Case{7, CountOperation::Multiplication, -2, 3},
                       Case{10, CountOperation::Addition, 1, 11},
                       // The crowd stops at its cap.
                       Case{200, CountOperation::Multiplication, 2, 300}}) {
    PlayWithCrowd(2, c.crowd);
    app->Frame();
    Counter* gate = FirstGate();
    gate->rightPlane->Init(c.op, c.value);
    // A copy, because the crossing changes the live list; the old order is needed afterwards to
    // see who was removed. With 10 runners and 3 expected, indices 0 to 2 must still be active and
    // 3 to 9 not.
    const std::vector<Player*> before = crowd().controlledPlayersList;
    gate->rightPlane->OnTriggerEnter(ColliderOf(before.front()));
    EXPECT_EQ(CrowdSize(), c.expected) << c.crowd << " through " << c.value;
    EXPECT_FALSE(gate->isActive);
    EXPECT_EQ(gm().status, GameStatus::Playing);
    // Those who are removed are the last of the list; newcomers run at once.
    for (std::size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(before[i]->gameObject().activeSelf(), i < c.expected) << i;
    for (Player* p : crowd().controlledPlayersList) EXPECT_EQ(p->status, PlayerStatus::Running);
  }
}

TEST_F(CounterTest, ASpentGateAndOtherObjectsChangeNothing) {
  PlayWithCrowd(2, 4);
  app->Frame();
  Counter* gate = FirstGate();
  gate->leftPlane->Init(CountOperation::Addition, 2);
  gate->rightPlane->Init(CountOperation::Addition, 3);
  Bullet* shot = Shot(BulletType::Friendly);
  // A bullet neither changes the crowd nor spends the gate, so the next runner still gets the +2.
  gate->leftPlane->OnTriggerEnter(ColliderOf(shot->gameObject()));
  EXPECT_TRUE(gate->isActive);
  EXPECT_EQ(CrowdSize(), 4u);
  gate->leftPlane->OnTriggerEnter(ColliderOf(crowd().controlledPlayersList[0]));
  EXPECT_EQ(CrowdSize(), 6u);
  // The right side's +3 is lost once the left side has been used, and a second crossing on the
  // left adds nothing either.
  gate->rightPlane->OnTriggerEnter(ColliderOf(crowd().controlledPlayersList[1]));
  gate->leftPlane->OnTriggerEnter(ColliderOf(crowd().controlledPlayersList[2]));
  EXPECT_EQ(CrowdSize(), 6u);
}

TEST_F(CounterTest, ACrowdDividedToNothingLosesOnceAndStops) {
  // Two ways to reach nothing: 1 divided by 2 rounds down to 0, and 3 - 5 would be -2 but must
  // stop at 0.
  for (const auto& [runners, op, value] : {std::tuple{1, CountOperation::Multiplication, -2},
                                           std::tuple{3, CountOperation::Addition, -5}}) {
    PlayWithCrowd(2, runners);
    app->Frame();
    Counter* gate = FirstGate();
    gate->leftPlane->Init(op, value);
    gate->leftPlane->OnTriggerEnter(ColliderOf(crowd().controlledPlayersList[0]));
    EXPECT_EQ(CrowdSize(), 0u);
    EXPECT_EQ(gm().status, GameStatus::Lose);
    // The loss cleared the crowd container at once.
    EXPECT_EQ(scene().Find("Polices")->transform().childCount(), 0u);
  }
}

}  // namespace
}  // namespace vexa::testing
