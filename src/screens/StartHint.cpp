/*
 * Refits the start hint's height and vertical place on Awake and on each Update, so that it
 * follows the start band when the screen changes shape.
 */
#include "screens/StartHint.h"

#include <algorithm>

#include "crowd/roadTile.h"
#include "platform/ui/Canvas.h"

namespace vexa {

float StartHint::BandTop(const vx::Scene& scene) {
  const vx::Vec2 screen = scene.screenSize();
  return vx::Canvas::ScreenToCanvas({0.f, screen.y / roadTile::kStartBandDivisor}, screen).y;
}

void StartHint::Fit() {
  if (!area) return;
  const vx::CanvasRect parent = area->parentRect();
  area->anchorMin.y = area->anchorMax.y = 0.f;
  area->pivot.y = 0.f;
  area->anchoredPosition.y = margin;
  // The band top less the parent's own offset and both margins: 300 - 40 - 2 * 12 = 236. A band
  // too thin for the margins gives 0.
  area->sizeDelta.y = std::max(0.f, BandTop(scene()) - parent.y - 2.f * margin);
}

}  // namespace vexa
