#pragma once
// The game's overall look: sun, sky and fog.
#include "platform/render/scene/RenderList.h"

namespace vexa::assets::look {

vx::Lighting Lighting();

}  // namespace vexa::assets::look
