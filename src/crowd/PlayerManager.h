#pragma once
// The crowd: the ordered list of runners under control and the centre they follow.
#include <vector>

#include "platform/core/Scene.h"

namespace vexa {

class Player;

class PlayerManager : public vx::Behaviour {
 public:
  std::vector<Player*> controlledPlayersList;
  vx::Vec3 playersCenterPoint{0.f};

  void SpawnPlayers(int count);
  void ClearPlayers();
  void RunPlayer();
  void DancePlayers();
};

}  // namespace vexa
