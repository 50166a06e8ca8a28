/*
 * Builds a level by stepping along z: an element is a wall of boxes, a row of bins and a stretch
 * of road, and the finish follows the last one. CreateFixMap is the way in and keeps the order of
 * clearing, buildings, then elements. Each gate or trap step raises trapStackCount, and positions
 * worked out afterwards shift by it, so the calls must run from near to far. Segments are filled
 * at world positions and then hung under Stacks, where the next reset finds them.
 */
#include "track/GroundManager.h"

#include <algorithm>
#include <type_traits>

#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "progression/LevelManager.h"
#include "screens/PanelManager.h"
#include "shared/SafeMath.h"
#include "track/Stack.h"
#include "track_objects/Bin.h"
#include "track_objects/EnemyBlock.h"
#include "track_objects/Trap.h"

namespace vexa {

namespace {

// Needs a current GameManager with its levelManager set; neither is checked here.
LevelManager& Level() { return *GameManager::Current->levelManager; }

vx::Quat Yaw(float degrees) { return vx::AngleAxis(degrees, vx::kUp); }

// Inclusive integer draw a … b from the shared generator.
int Draw(vx::Scene& scene, int a, int b) { return scene.random().Range(a, b + 1); }

// Widgets are components; switch on the object that carries one.
template <class T>
void ShowObjectOf(T* w) {
  if (!w) return;
  // Decided at compile time, so the same call takes a component or an object that has its own
  // SetActive.
  if constexpr (std::is_base_of_v<vx::Component, T>)
    w->gameObject().SetActive(true);
  else
    w->SetActive(true);
}

struct BuildingRow {
  vx::Vec3 position;
  float yaw;
};
// Same order as the row arrays in ResetMap and CreateBuildings: left one, left two, right one,
// right two. Two rows of a side start 173.5 apart (105 and 278.5), which the jump of 347 in
// BuildingBlock::Update relies on.
constexpr BuildingRow kRows[4] = {
    {{-20.5f, 0.3f, 105.f}, 0.f},
    {{-20.5f, 0.3f, 278.5f}, 0.f},
    {{20.7f, -0.3f, 47.f}, 180.f},
    {{20.7f, -0.3f, 220.5f}, 180.f},
};

}  // namespace

void GroundManager::Awake() { Stacks = scene().Find("Stacks"); }

vx::GameObject* GroundManager::CreateAt(const vx::Template& t, const vx::Vec3& pos, const vx::Quat& rot,
                                        vx::GameObject* parent) {
  return scene().Instantiate(t, pos, rot, parent ? &parent->transform() : nullptr);
}

// ResetMap clears only what hangs under Stacks, so a segment that skips this call would survive
// into the next level.
void GroundManager::AttachToStacks(vx::GameObject* obj) {
  if (obj && Stacks) obj->transform().SetParent(&Stacks->transform(), true);
}

// Sets the type at once because a Stack starts as Road and would otherwise be switched off by the
// road's distance.
vx::GameObject* GroundManager::CreateStack(float z, StackType type) {
  vx::GameObject* seg = CreateAt(stackTemplate, {0.f, 0.f, z}, vx::Identity(), nullptr);
  if (auto* stack = seg ? seg->GetComponent<Stack>() : nullptr) stack->type = type;
  return seg;
}

// Empties the container but keeps it. Counting down keeps the remaining indexes valid even when a
// destroy removes its child immediately.
void GroundManager::DestroyChildren(vx::GameObject* container) {
  if (!container) return;
  auto& t = container->transform();
  // Last first. Inside a frame the destroy waits for the frame's end, so switch the old
  // objects off now: they must not touch the new level's runners in the meantime.
  for (std::size_t n = t.childCount(); n > 0; --n) {
    vx::GameObject& child = t.GetChild(n - 1)->gameObject();
    child.SetActive(false);
    scene().Destroy(&child);
  }
}

// ResetMap has to come first: it zeroes trapStackCount, on which the positions of the new elements
// build.
void GroundManager::CreateFixMap() {
  ResetMap();
  CreateBuildings();
  CreateFixedGameElements();
}

void GroundManager::ResetMap() {
  trapStackCount = 0;
  DestroyChildren(Stacks);
  // Building rows are not under Stacks and outlive a reset. On the first call there are none yet;
  // later they are only moved back to their starting places.
  if (!buildingsLeftOne) return;
  vx::GameObject* rows[4] = {buildingsLeftOne, buildingsLeftTwo, buildingsRightOne, buildingsRightTwo};
  for (int r = 0; r < 4; ++r)
    if (rows[r]) rows[r]->transform().SetPosition(kRows[r].position);
}

void GroundManager::CreateBuildings() {
  // The first row stands for all four, so they are created once and reused by later levels.
  if (buildingsLeftOne) return;
  vx::GameObject** rows[4] = {&buildingsLeftOne, &buildingsLeftTwo, &buildingsRightOne, &buildingsRightTwo};
  for (int r = 0; r < 4; ++r)
    *rows[r] = CreateAt(buildingBlockTemplate, kRows[r].position, Yaw(kRows[r].yaw), nullptr);
}

void GroundManager::CreateFixedGameElements() {
  LevelManager& level = Level();
  // A bonus level has a fixed plan of four box patterns without bins, gates or traps. With
  // trapStackCount at 0 after the reset and stackLength 30, its finish segment lands at z = 130.
  if (level.IsBonusLevel()) {
    CreateRoad(0);
    CreateDynamicBoxesForBonus(0);
    CreateRoad(1);
    CreateLinearDynamicBoxesForBonus(1);
    CreateRoad(2);
    CreateLinearDynamicBoxesForBonus(2);
    CreateRoad(3);
    CreateDynamicBoxesForBonus(3);
    CreateFinishAssets(4);
    if (auto* panels = GameManager::Current->panelManager) ShowObjectOf(panels->BonusLevelText);
    return;
  }

  CreateBin();
  // A level without elements would have no finish and could never be won: build at least one.
  fixedGameElementsCount = std::max(1, level.StackCountByLevel());
  activeGameElementCount = 0;
  for (int i = 0; i < fixedGameElementsCount; ++i) {
    // The step for a gate or trap lays a road with the old count, and the next road uses the
    // raised one. These roads start 30 apart and are 50 long, so no hole opens between them.
    if (level.CurrentGameLevel() >= level.rc_fcl()) {
      CreateRoad(static_cast<float>(i));
      AddCounterIfPossible(i);
    }
    // With rc_ftl() at 10, element 1 gets a trap from level 10 and element 3 from level 14. The
    // saturating sum keeps a huge setting at INT_MAX instead of wrapping to a negative level that
    // would let the trap in at once.
    if ((i == 1 && level.CurrentGameLevel() >= level.rc_ftl()) ||
        (i == 3 && level.CurrentGameLevel() >= SaturatingAdd(level.rc_ftl(), 4))) {
      CreateRoad(static_cast<float>(i));
      AddTrapIfPossible(i);
    }
    CreateGameElement(i);
  }
}

void GroundManager::CreateGameElement(int i) {
  // Stack::Update calls this too when a bin segment is passed. Once CreateFixedGameElements has
  // built the full number, this guard makes such a call do nothing.
  if (activeGameElementCount >= fixedGameElementsCount) return;
  CreateDynamicBoxes(i);
  CreateBins(i);
  CreateRoad(static_cast<float>(i));
  // Raised only after CreateBins, which reads the count as the index of the element under
  // construction: 0 for the first, fixedGameElementsCount - 1 for the last.
  ++activeGameElementCount;
  if (activeGameElementCount == fixedGameElementsCount)
    CreateFinishAssets(static_cast<float>(activeGameElementCount));
}

void GroundManager::CreateRoad(float i) {
  const float sl = stackLength;
  // Roads shift by a full stackLength for each gate or trap step, the other elements by half. With
  // one step done, road 1 starts at 30 + 10 + 30 = 70.
  const float z = sl * i + 10.f + sl * static_cast<float>(trapStackCount);
  vx::GameObject* seg = CreateStack(z, StackType::Road);
  for (int d = 0; d < 50; d += 10)
    CreateAt(roadTileTemplate, {5.f, 0.f, z + static_cast<float>(d)}, vx::Identity(), seg);
  AttachToStacks(seg);
}

void GroundManager::CreateFinishAssets(float i) {
  const float sl = stackLength;
  // Without gates or traps, four elements put the finish segment at 130, just 5 beyond the last
  // row of bins at 125.
  const float z = sl * i + 10.f + (sl / 2.f) * static_cast<float>(trapStackCount);
  vx::GameObject* seg = CreateStack(z, StackType::Finish);
  CreateAt(finishAssetTemplate, {0.59f, -2.6f, z + 5.55f}, Yaw(90.f), seg);
  AttachToStacks(seg);
  if (seg) seg->transform().SetLocalScale(vx::Vec3(1.f));
}

void GroundManager::ClearActiveElements(bool isWin) {
  // After a win the objects under Polices stay in the scene; the bullets go in either case.
  if (!isWin) DestroyChildren(scene().Find("Polices"));
  DestroyChildren(scene().Find("Bullets"));
  if (GameManager* gm = GameManager::Current; gm && gm->playerManager) gm->playerManager->ForgetShots();
}

// ---- Obstacle layouts ----

void GroundManager::CreateBin() {
  LevelManager& level = Level();
  const int a = Draw(scene(), -1, 1);
  // The lane is -2, 0 or 2, but the middle on level 1. The draw is made there as well, so the
  // generator advances equally on any level.
  const float x = level.CurrentGameLevel() == 1 ? 0.f : 2.f * static_cast<float>(a);
  vx::GameObject* obj = CreateAt(binTemplate, {x, 0.f, 9.65f}, Yaw(180.f), nullptr);
  Bin* bin = obj ? obj->GetComponent<Bin>() : nullptr;
  if (bin) bin->InitBin(true, true);
  AttachToStacks(obj);
  // This bin hangs directly under Stacks, not in a Bin segment, so Stack::Update never reveals its
  // points.
  if (bin) bin->ShowBinPoints();
}

void GroundManager::AddCounterIfPossible(int i) {
  const float sl = stackLength;
  // Gates, traps, boxes and bins follow each other in steps of 15. For element 1 with one earlier
  // gate, the gate stands at 65, a trap at 80, the boxes at 95 and the bins at 110.
  const float z = sl * static_cast<float>(i) + 20.f + (sl / 2.f) * static_cast<float>(trapStackCount);
  AttachToStacks(CreateAt(counterTemplate, {0.f, 0.f, z}, vx::Identity(), nullptr));
  ++trapStackCount;
}

void GroundManager::AddTrapIfPossible(int i) {
  LevelManager& level = Level();
  const int k = Draw(scene(), 0, 2);
  // From eight levels after rc_ftl() two traps, possibly of the same kind, stand 5 before and 5
  // behind the anchor. Both together count as one step in trapStackCount.
  if (level.CurrentGameLevel() >= SaturatingAdd(level.rc_ftl(), 8)) {
    CreateTrap(k, i, -5.f);
    const int k2 = Draw(scene(), 0, 2);
    CreateTrap(k2, i, 5.f);
  } else {
    CreateTrap(k, i, 0.f);
  }
  ++trapStackCount;
}

// The argument z is an offset from the anchor, not a world position. An index without a template
// builds nothing.
void GroundManager::CreateTrap(int trapIndex, int i, float z) {
  if (trapIndex < 0 || trapIndex >= static_cast<int>(trapTemplateList.size())) return;
  const float sl = stackLength;
  const float anchor = sl * static_cast<float>(i) + 20.f + (sl / 2.f) * static_cast<float>(trapStackCount);
  vx::GameObject* obj = CreateAt(trapTemplateList[trapIndex], {0.f, 0.f, anchor + z}, vx::Identity(), nullptr);
  AttachToStacks(obj);
  if (auto* trap = obj ? obj->GetComponent<Trap>() : nullptr) trap->Init(trapIndex, 0.f, z);
}

void GroundManager::CreateDynamicBoxes(int i) {
  LevelManager& level = Level();
  const float sl = stackLength;
  const float anchor = sl * static_cast<float>(i) + 20.f + (sl / 2.f) * static_cast<float>(trapStackCount);
  vx::GameObject* seg = CreateStack(anchor, StackType::DynamicBox);

  const int gameLevel = level.CurrentGameLevel();
  // Below level rc_bwoel() three columns stay free: -4 to -2 for even elements, 2 to 4 for odd
  // ones, so the way past changes sides.
  const bool fullWidth = gameLevel >= level.rc_bwoel();
  const bool even = i % 2 == 0;
  // The higher g is, the thinner the wall: it is the chance, in draws from 0 to 100, that a column
  // stops growing. With rc_rle() at 1, a CurrentRelativeLevel of 2 gives 57; from 100 up no box is
  // built.
  const int g = level.rc_rle() == 1 ? 37 + 10 * level.CurrentRelativeLevel : 37;
  const int rows = level.DynamicBoxMaxZIntervalCountByLevel();
  const int height = level.DynamicBoxMaxYCountByLevel();

  for (int r = 0; r < rows; ++r) {
    // The first element is easier: its third row and third layer are left out.
    if (i == 0 && r == 2) continue;
    for (int j = -4; j <= 4; ++j) {
      const bool columnExcluded = !fullWidth && (even ? j <= -2 : j >= 2);
      for (int k = 0; k < height; ++k) {
        if (columnExcluded || (i == 0 && k == 2)) continue;
        // Leaves the column rather than the cell, so nothing is stacked above a box that was not
        // placed.
        if (Draw(scene(), 0, 100) <= g) break;
        CreateAt(dynamicBoxTemplate,
                 {static_cast<float>(j), static_cast<float>(k) + 0.5f, anchor + static_cast<float>(r)},
                 vx::Identity(), seg);
      }
    }
  }
  AttachToStacks(seg);
}

void GroundManager::CreateBins(int i) {
  LevelManager& level = Level();
  const float sl = stackLength;
  const float anchor =
      sl * static_cast<float>(i) + sl / 2.f + 20.f + (sl / 2.f) * static_cast<float>(trapStackCount);
  vx::GameObject* seg = CreateStack(anchor, StackType::Bin);

  const int gap = Draw(scene(), -2, 2);
  float f = 0.f;
  const int e = Draw(scene(), 0, 1);
  // f staggers the row: at 5, lanes -2 and -1 stand 5 nearer and the rest 5 farther away. Level 1
  // takes this branch whatever e is. The last element stays straight, since a shift of 5 would put
  // bins level with the finish segment.
  if (!(e == 1 && level.CurrentGameLevel() != 1)) {
    const int s = Draw(scene(), 0, 1);
    if (activeGameElementCount == fixedGameElementsCount - 1)
      f = 0.f;
    else
      f = s == 0 ? -5.f : 5.f;
  }
  const int gameLevel = level.CurrentGameLevel();
  // Otherwise one of the five lanes stays empty as a way through; the first element keeps it at
  // any level.
  const bool noGap = gameLevel > 4 && gameLevel >= level.rc_binwoel() && i != 0;

  std::vector<Bin*> bins;
  for (int j = -2; j <= 2; ++j) {
    if (!noGap && j == gap) continue;
    const float x = 2.f * static_cast<float>(j);
    // A percentage of 0 gives no blocks, since the draw must be below it. Blocks ignore the
    // stagger and are not entered in bins.
    if (Draw(scene(), 0, 100) < level.EnemyBlockPercentageByLevel()) {
      vx::GameObject* obj = CreateAt(enemyBlockTemplate, {x, 0.35f, anchor}, vx::Identity(), nullptr);
      if (auto* block = obj ? obj->GetComponent<EnemyBlock>() : nullptr) block->InitBlock(level.EnemyPointByLevel());
      if (obj && seg) obj->transform().SetParent(&seg->transform(), true);
      continue;
    }
    const float z = j < 0 ? anchor - f : anchor + f;
    vx::GameObject* obj = CreateAt(binTemplate, {x, 0.f, z}, Yaw(180.f), nullptr);
    Bin* bin = obj ? obj->GetComponent<Bin>() : nullptr;
    const bool occupied = Draw(scene(), 0, 100) <= level.trappedPlayerSpawnPercentage;
    if (bin) {
      bins.push_back(bin);
      bin->InitBin(occupied, false);
    }
    // Bins must be direct children of the segment, because Stack::Update searches only there to
    // reveal their points.
    if (obj && seg) obj->transform().SetParent(&seg->transform(), true);
    if (bin && activeGameElementCount == 0) bin->ShowBinPoints();
  }
  const bool anyOccupied = std::any_of(bins.begin(), bins.end(), [](const Bin* b) { return b->isOccupied; });
  // Guarantees a trapped runner in the row unless blocks took every lane. The picked bin was empty
  // until now, so this second InitBin does not put two runners into it.
  if (!anyOccupied && !bins.empty()) {
    const int pick = Draw(scene(), 0, static_cast<int>(bins.size()) - 1);
    bins[static_cast<std::size_t>(pick)]->InitBin(true, false);
  }
  AttachToStacks(seg);
}

void GroundManager::CreateDynamicBoxesForBonus(int j) {
  // The segment sits at z = 0 whatever j is, so its distance says nothing about its boxes;
  // Stack::Update leaves the BonusBox type switched on for that reason.
  vx::GameObject* seg = CreateStack(0.f, StackType::BonusBox);
  const float sl = stackLength;
  for (int n = 0; n < 4; ++n)
    CreateVShapeDynamicBoxes(seg, sl * static_cast<float>(j) + 10.f + 7.f * static_cast<float>(n), n % 2 == 0 ? 1 : -1);
  AttachToStacks(seg);
}

void GroundManager::CreateVShapeDynamicBoxes(vx::GameObject* stackObject, float mainZ, int direction) {
  for (int i = 0; i <= 6; ++i) {
    // Runs 0, 1, 2, 3, 2, 1, 0, so the wedge starts and ends on the middle line. Being 7 deep and
    // placed 7 apart with alternating direction, four of them form one zigzag.
    const int w = i <= 3 ? i : 6 - i;
    for (int h = 0; h < 2; ++h)
      CreateAt(dynamicBoxTemplate,
               {static_cast<float>(direction * w), static_cast<float>(h) + 0.5f, mainZ + static_cast<float>(i)},
               vx::Identity(), stackObject);
  }
}

void GroundManager::CreateLinearDynamicBoxesForBonus(int j) {
  vx::GameObject* seg = CreateStack(0.f, StackType::BonusBox);
  const float sl = stackLength;
  for (int n = 0; n < 7; ++n) {
    // Blocks are 4 deep and start 4 apart, so the seven follow without a break while changing
    // sides, 1 to 4 away from the middle.
    const float z0 = sl * static_cast<float>(j) + 10.f + 4.f * static_cast<float>(n);
    const int e = Draw(scene(), 1, 4);
    const float x = static_cast<float>(n % 2 == 0 ? -e : e);
    for (int r = 0; r < 4; ++r)
      for (int l = 0; l < 2; ++l)
        CreateAt(dynamicBoxTemplate, {x, static_cast<float>(l) + 0.5f, z0 + static_cast<float>(r)}, vx::Identity(),
                 seg);
  }
  AttachToStacks(seg);
}

}  // namespace vexa
