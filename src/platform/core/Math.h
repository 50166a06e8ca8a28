#pragma once
// Maths types and the engine's angle conventions: degrees, Euler angles applied z, then x, then y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace vx {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Vec3 kUp{0.f, 1.f, 0.f};
inline constexpr Vec3 kForward{0.f, 0.f, 1.f};
inline constexpr Vec3 kRight{1.f, 0.f, 0.f};

inline Quat Identity() { return Quat(1.f, 0.f, 0.f, 0.f); }

// Rotation from Euler angles in degrees: z first, then x, then y.
Quat EulerToQuat(const Vec3& degrees);
// Inverse of EulerToQuat; each angle in [0, 360).
Vec3 QuatToEuler(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation that turns +z towards dir with up as close to `up` as possible.
Quat LookRotation(const Vec3& dir, const Vec3& up = kUp);
// Steps from `from` towards `to` by at most maxDistance, never overshooting.
Vec3 MoveTowards(const Vec3& from, const Vec3& to, float maxDistance);

}  // namespace vx
