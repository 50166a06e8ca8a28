/*
 * Rebuilds the caller's draw list from nothing for one frame: clears it, sets the lighting, then
 * collects the world before the screens.
 */
#include "View.h"

#include "assets/look/Look.h"
#include "platform/render/collect/SceneCollector.h"
#include "platform/render/collect/UiCollector.h"

namespace vexa::app {

void BuildFrame(GameApp& app, vx::RenderList& list) {
  static const vx::SceneCollector world;
  static const vx::UiCollector screens;
  list.Clear();
  list.lighting = assets::look::Lighting();
  world.Collect(app.scene(), list);
  screens.Collect(app.scene(), list);
}

}  // namespace vexa::app
