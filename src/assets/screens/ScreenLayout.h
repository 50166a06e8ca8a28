#pragma once
// The screens as code: every panel and widget of the panel manager and the gift screen, laid out
// on the 1080 x 1920 canvas, with the buttons bound to the managers' press handlers. Each screen
// is built in a file of its own (ScreenParts.h); this one puts them in drawing order.
#include "platform/core/Scene.h"

namespace vx {
class Canvas;
}

namespace vexa {
class PanelManager;
class GiftManager;
namespace assets {

// Builds the canvas tree and sets every widget field of the panel and gift managers.
vx::Canvas& BuildScreens(vx::Scene& scene, PanelManager& panels, GiftManager& gift);

}  // namespace assets
}  // namespace vexa
