#pragma once
// The game's answers to the player: the notice for a press on a grey button, the mark on the
// shop button while a costume can be bought, the pop of a gate's value over the crowd, and the
// level bar that lets the finish sign show through.
#include "platform/core/Scene.h"

namespace vexa {
class PanelManager;
}

namespace vexa::assets {

// After the screens are built: the notice lies over all of them.
void BuildFeedbackWidgets(vx::Scene& scene, vx::GameObject& canvasRoot, PanelManager& pm);

}  // namespace vexa::assets
