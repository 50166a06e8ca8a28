/*
 * Writes the stored pointer into the scene's input on each poll.
 */
#include "platform/backends/headless/HeadlessBackend.h"

#include "platform/core/Scene.h"

namespace vx {

bool HeadlessBackend::PollEvents(Scene& scene) {
  scene.input().SetPointer(pointer_, down_);
  return true;
}

}  // namespace vx
