#pragma once
// Look-only additions to the track's templates: parts that no behaviour of the game knows about.
#include "platform/core/GameObject.h"
#include "platform/render/scene/Material.h"

namespace vexa::assets::look {

// A cage over the lid, shown while a trapped runner stands in it; points that shrink as they
// grow longer, so neighbours' numbers do not run into each other.
void DressBin(vx::GameObject& bin);
// The same shrinking points.
void DressEnemyBlock(vx::GameObject& block);
// The words on the finish arch's sign board.
void DressFinishArch(vx::GameObject& arch);
// Its break effect takes the box's colours once the game has picked them (purple or wood).
void DressBox(vx::GameObject& box, const vx::Material& purple);

}  // namespace vexa::assets::look
