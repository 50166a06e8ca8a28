#pragma once
// Track builder: lays out a whole level along the road at reset and clears containers at the end.
#include <vector>

#include "platform/core/Scene.h"
#include "shared/GameTypes.h"

namespace vexa {

class GroundManager : public vx::Behaviour {
 public:
  vx::Template roadTileTemplate;
  vx::Template buildingBlockTemplate;
  vx::Template dynamicBoxTemplate;
  vx::Template binTemplate;
  vx::Template enemyBlockTemplate;
  vx::Template stackTemplate;
  vx::Template finishAssetTemplate;
  vx::Template counterTemplate;
  vx::GameObject* buildingsLeftOne = nullptr;
  vx::GameObject* buildingsLeftTwo = nullptr;
  vx::GameObject* buildingsRightOne = nullptr;
  vx::GameObject* buildingsRightTwo = nullptr;
  // Indexed by trap kind 0, 1, 2.
  std::vector<vx::Template> trapTemplateList;
  int trapStackCount = 0;
  vx::GameObject* Stacks = nullptr;
  int fixedGameElementsCount = 4;
  int activeGameElementCount = 0;
  float stackLength = 30.f;

  void Awake() override;

  void CreateFixMap();
  void ResetMap();
  void CreateBuildings();
  void CreateFixedGameElements();
  void CreateGameElement(int i);
  void CreateRoad(float i);
  void CreateFinishAssets(float i);
  void ClearActiveElements(bool isWin);

  // Obstacle layouts.
  void CreateBin();
  void AddCounterIfPossible(int i);
  void AddTrapIfPossible(int i);
  void CreateTrap(int trapIndex, int i, float z);
  void CreateDynamicBoxes(int i);
  void CreateBins(int i);
  void CreateDynamicBoxesForBonus(int j);
  void CreateVShapeDynamicBoxes(vx::GameObject* stackObject, float mainZ, int direction);
  void CreateLinearDynamicBoxesForBonus(int j);

 private:
  // A segment from stackTemplate at (0, 0, z) with its Stack type set; not yet under "Stacks".
  vx::GameObject* CreateStack(float z, StackType type);
  // Instantiates at a world pose, then parents keeping that pose.
  vx::GameObject* CreateAt(const vx::Template& t, const vx::Vec3& pos, const vx::Quat& rot, vx::GameObject* parent);
  void AttachToStacks(vx::GameObject* obj);
  void DestroyChildren(vx::GameObject* container);
};

}  // namespace vexa
