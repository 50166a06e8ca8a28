#include "assets/look/Look.h"

namespace vexa::assets::look {

vx::Lighting Lighting() {
  vx::Lighting l;
  l.sunDirection = {0.35f, -1.f, 0.55f};
  l.sunColor = {1.f, 0.97f, 0.92f};
  l.ambient = {0.58f, 0.62f, 0.72f};
  l.fogColor = {0.74f, 0.87f, 0.98f};
  l.fogStart = 55.f;
  l.fogEnd = 150.f;
  l.skyTop = {0.33f, 0.62f, 0.98f};
  l.skyHorizon = {0.74f, 0.87f, 0.98f};
  return l;
}

}  // namespace vexa::assets::look
