#pragma once
// Walks the scene once a frame and turns its renderers, characters, labels and effects into the
// plain RenderList the GL renderer draws. Knows nothing of the game.
#include "platform/core/Scene.h"
#include "platform/render/scene/RenderList.h"

namespace vx {

struct CollectStats {
  std::size_t meshes = 0;
  std::size_t characters = 0;
  std::size_t labels = 0;
  std::size_t culled = 0;
};

class SceneCollector {
 public:
  // Things further than this ahead of the camera along z, or behind it, are not drawn.
  float viewAhead = 170.f;
  float viewBehind = 4.f;

  // Fills the world part of `out` (camera, instances, shadows, labels); leaves `out.ui` alone.
  CollectStats Collect(const Scene& scene, RenderList& out) const;
};

}  // namespace vx
