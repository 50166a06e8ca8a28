#pragma once
// The crowd: the ordered list of runners under control and the centre they follow.
#include <cstdint>
#include <functional>
#include <string>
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

  // A shot ready to fly from `position`, on the crowd's layer, pointing down the road, active and
  // under the shots' container: a spent one when there is one, else a new one. Building a shot
  // cost more than flying it for its whole range.
  vx::GameObject* TakeShot(const vx::Vec3& position);
  // A shot that switched itself off waits to fly again.
  void ReturnShot(vx::GameObject& shot);
  // The container's shots are being destroyed; none may be handed out again.
  void ForgetShots() { spareShots_.clear(); }
  // Shots handed out so far (the container keeps spent ones, so its size does not tell).
  std::uint64_t shotsFired = 0;
  // Shots that struck a bin, a box or an enemy block.
  std::uint64_t shotsLanded = 0;
  // The last gate plane the crowd went through, for the screens: what it showed, in its colour.
  struct GateCrossing {
    std::uint64_t count = 0;  // gates crossed so far
    std::string text;
    vx::Vec4 color{1.f};
  };
  GateCrossing lastGate;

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
  std::vector<vx::GameObject*> spareShots_;
  bool handedDrag_ = false;
  float handedMouseXLast_ = 0.f;
  float handedSensitivity_ = 0.f;
};

}  // namespace vexa
