#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace vx {

struct Ray {
  Vec3 origin{0.f};
  Vec3 direction{0.f, 0.f, 1.f};
};

// A perspective camera looking along its object's +z.
class SceneCamera : public Component {
 public:
  float fieldOfView = 60.f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 300.f;
  Vec4 clearColor{0.55f, 0.8f, 0.98f, 1.f};

  Mat4 View() const;
  Mat4 Projection(float aspect) const;
  // Pixel with origin at the bottom-left to a world ray through it.
  Ray ScreenPointToRay(Vec2 pixel, Vec2 screenSize) const;
  // World point to pixel (origin bottom-left) and depth along the view; z < 0 means behind.
  Vec3 WorldToScreenPoint(const Vec3& world, Vec2 screenSize) const;
};

}  // namespace vx
