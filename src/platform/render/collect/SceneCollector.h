#pragma once
// Walks the scene once a frame and turns its renderers, characters, labels and effects into the
// plain RenderList the GL renderer draws. Knows nothing of the game.
#include <unordered_map>

#include "platform/core/Scene.h"
#include "platform/render/collect/LodSelector.h"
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
  // Things that lie wholly further than this ahead of the camera along z, or behind it, are not
  // drawn. Meshes are judged by their bounds (a long row of buildings stays while any of it is in
  // view), characters, labels and effects by their position. Meshes with a look for beyond the
  // fog (`Mesh::fogged`) stay up to the camera's far clip: their outline shows against the sky.
  float viewAhead = 170.f;
  float viewBehind = 4.f;
  // Meshes with farther looks and characters switch to simpler ones by their height on screen
  // in pixels, at the scene's screen size (or this height when the scene has none).
  float fallbackScreenHeight = 960.f;

  // Fills the world part of `out` (camera, instances, shadows, labels); leaves `out.ui` alone.
  CollectStats Collect(const Scene& scene, RenderList& out) const;
  // Appends the meshes, characters and effects of one active object tree to `into.instances`,
  // with nothing culled: the stage of a model shown on a screen.
  static void CollectStage(const GameObject& root, RenderList& into);

 private:
  struct Bounds {
    Vec3 min{0.f}, max{0.f};
    uint32_t version = 0;
    std::size_t vertices = 0;
  };
  const Bounds& BoundsOf(const Mesh& mesh) const;
  // Detail levels held from frame to frame, per renderer.
  mutable LodSelector lod_;
  // Meshes are shared and rarely change; their bounds are worked out once per version.
  mutable std::unordered_map<const Mesh*, Bounds> bounds_;
};

}  // namespace vx
