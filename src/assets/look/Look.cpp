#include "assets/look/Look.h"

namespace vexa::assets::look {

vx::Lighting Lighting() {
  vx::Lighting l;
  // A high sun from behind the camera's right shoulder lights the faces the player looks at.
  l.sunDirection = {-0.45f, -1.f, 0.6f};
  l.sunColor = {1.f, 0.96f, 0.88f};
  l.ambient = {0.6f, 0.64f, 0.74f};
  l.fogColor = {0.78f, 0.89f, 0.99f};
  l.fogStart = 60.f;
  l.fogEnd = 165.f;
  l.skyTop = {0.3f, 0.6f, 0.98f};
  l.skyHorizon = {0.78f, 0.89f, 0.99f};
  return l;
}

}  // namespace vexa::assets::look
