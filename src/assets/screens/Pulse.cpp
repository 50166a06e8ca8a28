/*
 * Sets the label's font size on each Update from a real-time sine, within 5% of size.
 */
#include "assets/screens/Pulse.h"

#include <cmath>

namespace vexa::assets::screens {

void Pulse::Update() {
  if (!label) return;
  const float t = static_cast<float>(scene().clock().RealSeconds());
  label->fontSize = size * (1.f + 0.05f * std::sin(t * 4.f));
}

}  // namespace vexa::assets::screens
