#include "platform/core/Math.h"

#include <cmath>

namespace vx {

Quat AngleAxis(float degrees, const Vec3& axis) { return glm::angleAxis(glm::radians(degrees), axis); }

Quat EulerToQuat(const Vec3& d) {
  return AngleAxis(d.y, kUp) * AngleAxis(d.x, kRight) * AngleAxis(d.z, kForward);
}

namespace {
float Wrap360(float a) {
  a = std::fmod(a, 360.f);
  if (a < 0.f) a += 360.f;
  if (a >= 360.f) a -= 360.f;
  return a;
}
}  // namespace

Vec3 QuatToEuler(const Quat& qIn) {
  // R = Ry * Rx * Rz. With m = R: m[2][1] (column 2, row 1) = -sin(x).
  const Quat q = glm::normalize(qIn);
  const glm::mat3 m = glm::mat3_cast(q);
  const float sx = -m[2][1];
  float x, y, z;
  if (std::fabs(sx) < 0.99999f) {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put the whole turn about the vertical into y.
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.f;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quat LookRotation(const Vec3& dirIn, const Vec3& upIn) {
  const float len = glm::length(dirIn);
  if (len < 1e-6f) return Identity();
  const Vec3 f = dirIn / len;
  Vec3 r = glm::cross(upIn, f);
  if (glm::length(r) < 1e-6f) r = glm::cross(std::fabs(f.x) < 0.9f ? kRight : kForward, f);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: local x, y, z in world
  return glm::normalize(glm::quat_cast(m));
}

Vec3 MoveTowards(const Vec3& from, const Vec3& to, float maxDistance) {
  const Vec3 d = to - from;
  const float dist = glm::length(d);
  if (dist <= maxDistance || dist < 1e-9f) return to;
  return from + d / dist * maxDistance;
}

}  // namespace vx
