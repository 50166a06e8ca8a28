#pragma once
// The crowd: the ordered list of runners under control and the centre they follow.
#include <functional>
#include <vector>

#include "platform/core/Scene.h"

namespace vexa {

// The largest crowd: gates, spawns and freed runners stop there, so no outside value can make a
// level build or a frame grow without bound.
inline constexpr int kCrowdCap = 300;

class Player;
class roadTile;

class PlayerManager : public vx::Behaviour {
 public:
  vx::Template playerTemplate;
  vx::Template bulletTemplate;
  std::vector<Player*> controlledPlayersList;
  vx::Vec3 playersCenterPoint{0.f};

  // Spawns up to `count` runners, never past kCrowdCap.
  void SpawnPlayers(int count);
  bool Full() const { return controlledPlayersList.size() >= static_cast<std::size_t>(kCrowdCap); }
  void ClearPlayers();
  void RunPlayer();
  void DancePlayers();
  Player* SpawnTrapped(const vx::Vec3& pos);

  // Drops a runner from the crowd list; false when it was not in it.
  bool RemoveFromCrowd(const Player* p);
  // Told of every runner that leaves the crowd list through RemoveFromCrowd (tools count deaths).
  std::function<void(const Player&)> onRunnerRemoved;

  // The containers, looked up by name once: every shot and runner goes under one of them.
  vx::Transform* PolicesContainer();
  vx::Transform* BulletsContainer();

  // Steering keeps going after the tile under the first press is switched off: the tile hands
  // the drag to the manager, which carries it until the finger lifts or presses again.
  roadTile* dragTile = nullptr;
  void HandOnDrag(float mouseXLast, float xSensitivity);
  bool dragHandedOn() const { return handedDrag_; }

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;

 private:
  vx::Transform* FindContainer(const char* name, vx::GameObject*& cache);
  vx::GameObject* polices_ = nullptr;
  vx::GameObject* bullets_ = nullptr;
  bool handedDrag_ = false;
  float handedMouseXLast_ = 0.f;
  float handedSensitivity_ = 0.f;
};

}  // namespace vexa
