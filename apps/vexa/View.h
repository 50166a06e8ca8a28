#pragma once
// Turns the game's scene into one frame's draw list: world, effects, labels and screens.
#include "assets/GameApp.h"
#include "platform/render/scene/RenderList.h"

namespace vexa::app {

void BuildFrame(GameApp& app, vx::RenderList& list);

}  // namespace vexa::app
