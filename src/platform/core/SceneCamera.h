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
  // The view is at least minHorizontalFieldOfView degrees wide on every screen: where fieldOfView
  // leaves it narrower (a tall, narrow phone), the vertical field of view grows to give it; on
  // wider screens fieldOfView holds. 0: fieldOfView holds on every screen.
  float minHorizontalFieldOfView = 0.f;
  float nearClip = 0.3f;
  float farClip = 300.f;
  Vec4 clearColor{0.55f, 0.8f, 0.98f, 1.f};

  // The vertical field of view, in degrees, on a screen of this aspect.
  float VerticalFieldOfView(float aspect) const;
  Mat4 View() const;
  Mat4 Projection(float aspect) const;
  // Pixel with origin at the bottom-left to a world ray through it.
  Ray ScreenPointToRay(Vec2 pixel, Vec2 screenSize) const;
  // World point to pixel (origin bottom-left) and depth along the view; z < 0 means behind.
  Vec3 WorldToScreenPoint(const Vec3& world, Vec2 screenSize) const;

  // WorldToScreenPoint for many points seen from where the camera is now, its matrices worked
  // out once.
  struct Projector {
    Mat4 clipFromWorld;
    Quat toLocal;
    Vec3 eye;
    Vec2 screen;
    Vec3 operator()(const Vec3& world) const;
  };
  Projector ProjectorFor(Vec2 screenSize) const;
};

}  // namespace vx
