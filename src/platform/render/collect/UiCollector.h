#pragma once
// Turns the active screen widgets of every canvas into 2D draw items, in drawing order:
// parents before children, earlier siblings before later ones.
#include "platform/core/Scene.h"
#include "platform/render/scene/RenderList.h"

namespace vx {

class UiCollector {
 public:
  // Appends to out.ui; returns the number of items added.
  std::size_t Collect(const Scene& scene, RenderList& out) const;
};

}  // namespace vx
