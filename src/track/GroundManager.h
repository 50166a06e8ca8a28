#pragma once
// Track builder: lays out a whole level along the road at reset and clears containers at the end.
#include "platform/core/Scene.h"

namespace vexa {

class GroundManager : public vx::Behaviour {
 public:
  void CreateFixMap();
  void ClearActiveElements(bool isWin);
};

}  // namespace vexa
