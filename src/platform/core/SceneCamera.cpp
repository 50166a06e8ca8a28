/*
 * Turns a camera's pose and lens settings into matrices, and converts between screen pixels and
 * world points. VerticalFieldOfView feeds both Projection and ScreenPointToRay, so picking and
 * drawing use the same lens. Points are projected through a Projector, a snapshot that does not
 * follow later camera moves.
 */
#include "platform/core/SceneCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace vx {

// World is left-handed (+x right, +y up, +z forward); GL clip space wants a right-handed view
// looking down -z, so the view flips z.
Mat4 SceneCamera::View() const {
  const Transform& t = transform();
  // The object's scale is left out, so scaling it cannot distort the view.
  const Mat4 worldToCam = glm::inverse(glm::translate(Mat4(1.f), t.position()) * glm::mat4_cast(t.rotation()));
  return glm::scale(Mat4(1.f), Vec3(1.f, 1.f, -1.f)) * worldToCam;
}

float SceneCamera::VerticalFieldOfView(float aspect) const {
  if (!(aspect > 0.f) || !(minHorizontalFieldOfView > 0.f)) return fieldOfView;
  // Tangents, not angles, scale with the aspect. A minimum of 60 at aspect 0.5 gives tan(30) / 0.5
  // = 1.155, about 98 degrees vertically, which wins over a fieldOfView of 60.
  const float tanHalf = std::tan(glm::radians(minHorizontalFieldOfView) * 0.5f) / aspect;
  return std::max(fieldOfView, glm::degrees(2.f * std::atan(tanHalf)));
}

Mat4 SceneCamera::Projection(float aspect) const {
  return glm::perspective(glm::radians(VerticalFieldOfView(aspect)), aspect, nearClip, farClip);
}

Ray SceneCamera::ScreenPointToRay(Vec2 pixel, Vec2 screen) const {
  const float aspect = screen.y > 0 ? screen.x / screen.y : 1.f;
  const Vec2 ndc{pixel.x / screen.x * 2.f - 1.f, pixel.y / screen.y * 2.f - 1.f};
  const float tanHalf = std::tan(glm::radians(VerticalFieldOfView(aspect)) * 0.5f);
  const Vec3 local{ndc.x * tanHalf * aspect, ndc.y * tanHalf, 1.f};
  const Transform& t = transform();
  return Ray{t.position(), glm::normalize(t.rotation() * local)};
}

Vec3 SceneCamera::WorldToScreenPoint(const Vec3& world, Vec2 screen) const { return ProjectorFor(screen)(world); }

SceneCamera::Projector SceneCamera::ProjectorFor(Vec2 screen) const {
  const float aspect = screen.y > 0 ? screen.x / screen.y : 1.f;
  return {Projection(aspect) * View(), glm::inverse(transform().rotation()), transform().position(), screen};
}

Vec3 SceneCamera::Projector::operator()(const Vec3& world) const {
  const Vec4 clip = clipFromWorld * Vec4(world, 1.f);
  // Depth is taken in the camera's left-handed space, where +z is forward, so it is still
  // available where clip.w is 0.
  const Vec3 local = toLocal * (world - eye);
  if (clip.w == 0.f) return {0.f, 0.f, local.z};
  const Vec3 ndc = Vec3(clip) / clip.w;
  return {(ndc.x + 1.f) * 0.5f * screen.x, (ndc.y + 1.f) * 0.5f * screen.y, local.z};
}

}  // namespace vx
