#pragma once
// Keeps the start hint where a press starts the level: the bottom 2/7 of the screen, above
// whatever the home screen keeps clear along the bottom edge. The band's height in canvas units
// follows the screen's shape, so the hint is fitted to it rather than laid out once.
#include "platform/core/Scene.h"
#include "platform/ui/Widget.h"

namespace vexa {

class StartHint : public vx::Behaviour {
 public:
  vx::Widget* area = nullptr;  // the hint's own widget; its width is left as laid out
  float margin = 12.f;         // canvas units kept free inside the band, top and bottom

  // The top of the start band on this screen, in canvas units.
  static float BandTop(const vx::Scene& scene);
  void Fit();

  void Awake() override { Fit(); }
  void Update() override { Fit(); }
};

}  // namespace vexa
