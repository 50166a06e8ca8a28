#include "track/GroundManager.h"

namespace vexa {

void GroundManager::CreateFixMap() {}
void GroundManager::ClearActiveElements(bool) {}

}  // namespace vexa
