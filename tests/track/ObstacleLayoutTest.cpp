// What fills the slots: the opening bin, box grids, bin rows and the bonus patterns.
#include <cmath>
#include <map>
#include <set>

#include "track/TrackFixture.h"
#include "track_objects/Bin.h"
#include "track_objects/EnemyBlock.h"
#include "track_objects/Trap.h"

namespace vexa::testing {
namespace {

class ObstacleLayoutTest : public TrackFixture {
 protected:
  struct Lane {
    vx::GameObject* obj;
    Bin* bin;  // null for an enemy block
  };
  std::vector<Lane> Row(vx::GameObject* segment) {
    std::vector<Lane> out;
    for (vx::GameObject* c : Children(*segment)) out.push_back({c, c->GetComponent<Bin>()});
    return out;
  }
  // Box positions of a segment relative to its anchor.
  std::vector<vx::Vec3> Boxes(vx::GameObject* segment) {
    std::vector<vx::Vec3> out;
    const vx::Vec3 anchor = segment->transform().position();
    for (vx::GameObject* c : Children(*segment)) out.push_back(c->transform().position() - anchor);
    return out;
  }
};

TEST_F(ObstacleLayoutTest, OpeningBinStandsInTheMiddleOnLevelOneAndInALaneLater) {
  for (std::uint64_t seed = 1; seed <= 5; ++seed) {
    Build(1, seed);
    ASSERT_EQ(Named("Bin").size(), 1u);
    EXPECT_EQ(Named("Bin")[0]->transform().position().x, 0.f);
  }
  std::set<float> xs;
  for (std::uint64_t seed = 1; seed <= 30; ++seed) {
    Build(5, seed);
    vx::GameObject* bin = Named("Bin")[0];
    xs.insert(bin->transform().position().x);
    Bin* b = bin->GetComponent<Bin>();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isOccupied);
    ASSERT_NE(b->trappedPlayer, nullptr);
    EXPECT_TRUE(b->trappedPlayer->transform().IsChildOf(bin->transform()));
    EXPECT_EQ(b->point, Bin::kFirstBinPoint);
    EXPECT_NEAR(bin->transform().eulerAngles().y, 180.f, 1e-3f);
  }
  EXPECT_EQ(xs, (std::set<float>{-2.f, 0.f, 2.f}));
}

TEST_F(ObstacleLayoutTest, FirstElementLeavesRowTwoAndTheTopLayerEmpty) {
  SetTuning("rc_bmyc3l", 0);  // three layers
  SetTuning("rc_bmzc2l", 0);  // four rows
  bool laterElementUsesTopLayer = false;
  for (std::uint64_t seed = 1; seed <= 10; ++seed) {
    Build(6, seed);
    const auto grids = Segments(StackType::DynamicBox);
    ASSERT_GE(grids.size(), 2u);
    for (const vx::Vec3& p : Boxes(grids[0])) {
      EXPECT_NE(p.z, 2.f);
      EXPECT_LT(p.y, 2.f);
    }
    for (std::size_t e = 1; e < grids.size(); ++e)
      for (const vx::Vec3& p : Boxes(grids[e])) laterElementUsesTopLayer |= p.y == 2.5f;
  }
  EXPECT_TRUE(laterElementUsesTopLayer);
}

TEST_F(ObstacleLayoutTest, SkippedCellsTakeNoDraw) {
  // Element 0 never fills height 2, so whether the level allows three layers or two, its cells
  // there are skipped; without a draw for them the first grid comes out the same either way.
  SetTuning("rc_bmzc2l", 0);
  for (std::uint64_t seed = 1; seed <= 5; ++seed) {
    SetTuning("rc_bmyc3l", 0);  // three layers
    Build(6, seed);
    const auto three = Boxes(Segments(StackType::DynamicBox)[0]);
    SetTuning("rc_bmyc3l", 100);  // two layers
    Build(6, seed);
    const auto two = Boxes(Segments(StackType::DynamicBox)[0]);
    EXPECT_EQ(three, two) << "seed " << seed;
  }
}

TEST_F(ObstacleLayoutTest, BoxGridTakesOneDrawPerTriedCellAndEndsTheColumnAtOrBelowTheThreshold) {
  // The grid rule replayed on a second generator from the same seed: a cell that is tried
  // draws 0 ... 100 and ends its column at <= g; excluded cells draw nothing. Afterwards both
  // generators must stand at the same place, so the build drew exactly as often.
  struct Case {
    int element;
    int bwoel;     // full width from this level on
    int rle;
    int relative;  // consecutive losses
  };
  SetTuning("rc_bmyc3l", 0);  // three layers
  SetTuning("rc_bmzc2l", 0);  // four rows
  for (const Case c : {Case{0, 100, 0, 0}, Case{1, 100, 0, 0}, Case{2, 0, 0, 0}, Case{3, 0, 1, 2},
                       Case{1, 100, 2, 2}}) {
    SetTuning("rc_bwoel", c.bwoel);
    SetTuning("rc_rle", c.rle);
    Build(6, 11);
    level().CurrentRelativeLevel = c.relative;
    const int rows = level().DynamicBoxMaxZIntervalCountByLevel();
    const int height = level().DynamicBoxMaxYCountByLevel();
    ASSERT_EQ(rows, 4);
    ASSERT_EQ(height, 3);
    const std::uint64_t seed = 100 + static_cast<std::uint64_t>(c.element);
    scene().random().Seed(seed);
    ground().CreateDynamicBoxes(c.element);
    vx::GameObject* grid = Children(stacks()).back();
    ASSERT_EQ(grid->GetComponent<Stack>()->type, StackType::DynamicBox);

    vx::Random mirror(seed);
    const int g = c.rle == 1 ? 37 + 10 * c.relative : 37;
    const bool narrow = c.bwoel > 6;
    std::vector<vx::Vec3> expected;
    for (int r = 0; r < rows; ++r) {
      if (c.element == 0 && r == 2) continue;
      for (int j = -4; j <= 4; ++j)
        for (int k = 0; k < height; ++k) {
          const bool excluded =
              (narrow && (c.element % 2 == 0 ? j <= -2 : j >= 2)) || (c.element == 0 && k == 2);
          if (excluded) continue;
          if (mirror.Range(0, 101) <= g) break;
          expected.push_back({static_cast<float>(j), static_cast<float>(k) + 0.5f, static_cast<float>(r)});
        }
    }
    EXPECT_EQ(Boxes(grid), expected) << "element " << c.element;
    EXPECT_EQ(scene().random().NextU32(), mirror.NextU32()) << "element " << c.element << ": draws differ";
  }
}

TEST_F(ObstacleLayoutTest, InclusiveDrawsReachBothEnds) {
  std::set<int> gapLanes, sideOffsets;
  std::map<float, std::set<int>> trapKinds;  // by the trap's offset in its slot
  SetTuning("rc_ftl", 0);  // traps on every level, two a slot from level 8 on
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    // Up to level 4 every row keeps a gap: the one lane with nothing in it.
    Build(4, seed);
    for (vx::GameObject* row : Segments(StackType::Bin)) {
      std::set<int> filled;
      for (vx::GameObject* c : Children(*row))
        filled.insert(static_cast<int>(std::lround(c->transform().position().x / 2.f)));
      ASSERT_EQ(filled.size(), 4u);
      for (int lane = -2; lane <= 2; ++lane)
        if (!filled.count(lane)) gapLanes.insert(lane);
    }
    for (const int gameLevel : {5, 9}) {  // one trap a slot, then two drawn apart
      Build(gameLevel, seed);
      for (vx::GameObject* t : Named("Trap")) {
        const Trap* trap = t->GetComponent<Trap>();
        trapKinds[trap->trapZ].insert(trap->trapIndex);
      }
    }
    Build(7, seed);
    for (const std::size_t s : {std::size_t{1}, std::size_t{2}})
      for (const vx::Vec3& p : Boxes(Segments(StackType::BonusBox)[s]))
        sideOffsets.insert(static_cast<int>(std::lround(std::abs(p.x))));
  }
  EXPECT_EQ(gapLanes, (std::set<int>{-2, -1, 0, 1, 2}));
  ASSERT_EQ(trapKinds.size(), 3u);
  for (const auto& [offset, kinds] : trapKinds) EXPECT_EQ(kinds, (std::set<int>{0, 1, 2})) << "offset " << offset;
  EXPECT_EQ(sideOffsets, (std::set<int>{1, 2, 3, 4}));
}

TEST_F(ObstacleLayoutTest, BoxesSitOnTheGridAndColumnsGrowFromTheGround) {
  SetTuning("rc_bmyc3l", 0);
  SetTuning("rc_bmzc2l", 0);
  Build(6, 3);
  for (vx::GameObject* grid : Segments(StackType::DynamicBox)) {
    std::set<std::tuple<float, float, float>> cells;
    for (const vx::Vec3& p : Boxes(grid)) {
      EXPECT_EQ(p.x, std::round(p.x));
      EXPECT_GE(p.x, -4.f);
      EXPECT_LE(p.x, 4.f);
      EXPECT_EQ(p.y - 0.5f, std::round(p.y - 0.5f));
      EXPECT_GE(p.z, 0.f);
      EXPECT_LE(p.z, 3.f);
      cells.insert({p.x, p.y, p.z});
    }
    // No floating boxes: everything above the ground has a box under it.
    for (const auto& [x, y, z] : cells)
      if (y > 0.5f) {
        EXPECT_TRUE(cells.count({x, y - 1.f, z})) << x << "," << y << "," << z;
      }
  }
}

TEST_F(ObstacleLayoutTest, NarrowGridsBelowTheFullWidthLevelAlternateSides) {
  SetTuning("rc_bwoel", 100);
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    Build(6, seed);
    const auto grids = Segments(StackType::DynamicBox);
    for (std::size_t e = 0; e < grids.size(); ++e)
      for (const vx::Vec3& p : Boxes(grids[e])) {
        if (e % 2 == 0) {
          EXPECT_GE(p.x, -1.f) << "element " << e;
        }
        if (e % 2 == 1) {
          EXPECT_LE(p.x, 1.f) << "element " << e;
        }
      }
  }
  SetTuning("rc_bwoel", 0);
  std::set<float> xs;
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    Build(6, seed);
    for (vx::GameObject* grid : Segments(StackType::DynamicBox))
      for (const vx::Vec3& p : Boxes(grid)) xs.insert(p.x);
  }
  EXPECT_TRUE(xs.count(-4.f) && xs.count(4.f));
}

TEST_F(ObstacleLayoutTest, LossesMakeWallsLowerOnlyWhenEasingIsExactlyOne) {
  auto totalBoxes = [&](int relative, int rle) {
    SetTuning("rc_rle", rle);
    level().CurrentRelativeLevel = relative;
    std::vector<vx::Vec3> all;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
      Build(9, seed);
      for (vx::GameObject* grid : Segments(StackType::DynamicBox))
        for (const vx::Vec3& p : Boxes(grid)) all.push_back(p + grid->transform().position());
    }
    return all;
  };
  const auto normal = totalBoxes(0, 1);
  const auto eased = totalBoxes(2, 1);
  EXPECT_LT(eased.size() * 10, normal.size() * 8);  // g 57 instead of 37: far fewer boxes
  // rc_rle 2 eases bins and traps but not walls: the same draws give the same walls.
  EXPECT_EQ(totalBoxes(2, 2), normal);
}

TEST_F(ObstacleLayoutTest, BinRowsKeepAGapOnTheFirstElementAndCloseItLater) {
  SetTuning("rc_binwoel", 5);
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    Build(6, seed);
    const auto rows = Segments(StackType::Bin);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(Row(rows[0]).size(), 4u);
    for (std::size_t e = 1; e < rows.size(); ++e) EXPECT_EQ(Row(rows[e]).size(), 5u) << "element " << e;
  }
  // Below rc_binwoel, or on levels up to 4, every row leaves one lane free.
  for (const int gameLevel : {4, 6}) {
    SetTuning("rc_binwoel", gameLevel == 4 ? 0 : 7);
    Build(gameLevel, 2);
    for (vx::GameObject* row : Segments(StackType::Bin)) EXPECT_EQ(Row(row).size(), 4u) << "level " << gameLevel;
  }
}

TEST_F(ObstacleLayoutTest, StaggeredRowsStepBySixLanesAndTheLastRowIsStraight) {
  // On level 1 every row but the last is staggered.
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    Build(1, seed);
    const auto rows = Segments(StackType::Bin);
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t e = 0; e < rows.size(); ++e) {
      const float anchor = rows[e]->transform().position().z;
      std::set<float> offsets;
      for (const Lane& lane : Row(rows[e])) {
        const vx::Vec3 p = lane.obj->transform().position();
        // Left lanes step one way, the middle and right lanes the other.
        offsets.insert(p.x < 0.f ? anchor - p.z : p.z - anchor);
      }
      if (e + 1 == rows.size()) {
        EXPECT_EQ(offsets, std::set<float>{0.f});
      } else {
        ASSERT_EQ(offsets.size(), 1u);
        EXPECT_EQ(std::abs(*offsets.begin()), 5.f);
      }
    }
  }
  // Later levels mix straight and staggered rows; the last is always straight.
  std::set<float> seen;
  for (std::uint64_t seed = 1; seed <= 10; ++seed) {
    Build(6, seed);
    const auto rows = Segments(StackType::Bin);
    for (std::size_t e = 0; e < rows.size(); ++e) {
      const float anchor = rows[e]->transform().position().z;
      for (const Lane& lane : Row(rows[e])) {
        const vx::Vec3 p = lane.obj->transform().position();
        const float f = p.x < 0.f ? anchor - p.z : p.z - anchor;
        if (e + 1 == rows.size()) {
          EXPECT_EQ(f, 0.f);
        }
        seen.insert(f);
      }
    }
  }
  EXPECT_EQ(seen, (std::set<float>{-5.f, 0.f, 5.f}));
}

TEST_F(ObstacleLayoutTest, EveryRowWithBinsHoldsATrappedRunner) {
  level().trappedPlayerSpawnPercentage = -1;  // no bin is occupied by its own draw
  for (std::uint64_t seed = 1; seed <= 5; ++seed) {
    Build(6, seed);
    for (vx::GameObject* row : Segments(StackType::Bin)) {
      int occupied = 0;
      for (const Lane& lane : Row(row))
        if (lane.bin && lane.bin->isOccupied) {
          ++occupied;
          ASSERT_NE(lane.bin->trappedPlayer, nullptr);
          EXPECT_EQ(lane.bin->trappedPlayer->status, PlayerStatus::Trapped);
          EXPECT_TRUE(lane.bin->trappedPlayer->transform().IsChildOf(lane.obj->transform()));
        }
      EXPECT_EQ(occupied, 1);
    }
  }
  level().trappedPlayerSpawnPercentage = 100;  // 0..100 are all at or below it
  Build(6, 9);
  for (vx::GameObject* row : Segments(StackType::Bin))
    for (const Lane& lane : Row(row)) EXPECT_TRUE(lane.bin->isOccupied);
}

TEST_F(ObstacleLayoutTest, EnemyBlocksStandOnTheAnchorAndRowsOfBlocksAloneHoldNoPrisoner) {
  SetTuning("rc_fel", 0);  // blocks from level 0 on: 34% of the lanes at level 34
  SetTuning("rc_msc", 10);
  bool sawBlockOnlyRow = false;
  for (std::uint64_t seed = 1; seed <= 40 && !sawBlockOnlyRow; ++seed) {
    Build(34, seed);
    for (vx::GameObject* row : Segments(StackType::Bin)) {
      const float anchor = row->transform().position().z;
      int bins = 0;
      int occupied = 0;
      for (const Lane& lane : Row(row)) {
        if (lane.bin) {
          ++bins;
          occupied += lane.bin->isOccupied ? 1 : 0;
          continue;
        }
        auto* block = lane.obj->GetComponent<EnemyBlock>();
        ASSERT_NE(block, nullptr);
        const vx::Vec3 p = lane.obj->transform().position();
        EXPECT_EQ(p.z, anchor);
        EXPECT_NEAR(p.y, 0.35f, 1e-6f);
        EXPECT_EQ(block->point, static_cast<float>(level().EnemyPointByLevel()));
        EXPECT_NE(block->enemy, nullptr);
      }
      if (bins == 0) sawBlockOnlyRow = true;
      if (bins == 0) {
        EXPECT_EQ(occupied, 0);
      }
    }
  }
  EXPECT_TRUE(sawBlockOnlyRow) << "no seed gave a row of blocks only";

  SetTuning("rc_fel", 100);  // no blocks at all
  Build(34, 1);
  for (vx::GameObject* row : Segments(StackType::Bin))
    for (const Lane& lane : Row(row)) EXPECT_NE(lane.bin, nullptr);
}

TEST_F(ObstacleLayoutTest, BonusVShapesAreChevronsPointingToAlternateSides) {
  Build(3);
  const auto bonus = Segments(StackType::BonusBox);
  ASSERT_EQ(bonus.size(), 4u);
  // Segments 0 and 3 hold chevrons; each (x, z) cell holds two boxes, one on the other.
  for (const std::size_t s : {std::size_t{0}, std::size_t{3}}) {
    const float start = 30.f * static_cast<float>(s) + 10.f;
    std::map<std::pair<float, float>, std::set<float>> columns;
    for (const vx::Vec3& p : Boxes(bonus[s])) columns[{p.x, p.z}].insert(p.y);
    ASSERT_EQ(columns.size(), 28u);
    for (const auto& [xz, ys] : columns) EXPECT_EQ(ys, (std::set<float>{0.5f, 1.5f}));
    for (int n = 0; n < 4; ++n) {
      const float dir = n % 2 == 0 ? 1.f : -1.f;
      const float z0 = start + 7.f * static_cast<float>(n);
      EXPECT_TRUE(columns.count({0.f, z0}));          // the open ends on the centre line
      EXPECT_TRUE(columns.count({3.f * dir, z0 + 3.f}));  // the tip in the middle row
      EXPECT_TRUE(columns.count({0.f, z0 + 6.f}));
    }
  }
}

TEST_F(ObstacleLayoutTest, BonusSideRowsAlternateHalvesWithoutGaps) {
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    Build(7, seed);
    const auto bonus = Segments(StackType::BonusBox);
    ASSERT_EQ(bonus.size(), 4u);
    for (const std::size_t s : {std::size_t{1}, std::size_t{2}}) {
      const float start = 30.f * static_cast<float>(s) + 10.f;
      const auto boxes = Boxes(bonus[s]);
      ASSERT_EQ(boxes.size(), 56u);
      std::map<int, std::set<float>> xsOfWall;
      for (const vx::Vec3& p : boxes) {
        const int n = static_cast<int>(std::floor((p.z - start) / 4.f));
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 7);
        xsOfWall[n].insert(p.x);
      }
      for (const auto& [n, xs] : xsOfWall) {
        ASSERT_EQ(xs.size(), 1u) << "a wall is one column";
        const float x = *xs.begin();
        EXPECT_GE(std::abs(x), 1.f);
        EXPECT_LE(std::abs(x), 4.f);
        EXPECT_EQ(x < 0.f, n % 2 == 0);
      }
    }
  }
}

}  // namespace
}  // namespace vexa::testing
