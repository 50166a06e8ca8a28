#pragma once
// Look-only additions to the track's templates: parts that no behaviour of the game knows about.
#include "platform/core/GameObject.h"
#include "platform/render/scene/Material.h"

namespace vexa::assets::look {

// A cage over the lid, shown while a trapped runner stands in it.
void DressBin(vx::GameObject& bin);
// The words on the finish arch's sign board.
void DressFinishArch(vx::GameObject& arch);
// Its break effect takes the box's colours once the game has picked them (purple or wood).
void DressBox(vx::GameObject& box, const vx::Material& purple);

}  // namespace vexa::assets::look
