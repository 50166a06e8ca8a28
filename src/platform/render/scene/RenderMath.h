#pragma once
// GLM with the engine's settings; every render header includes this instead of glm directly.
#ifndef GLM_FORCE_XYZW_ONLY
#define GLM_FORCE_XYZW_ONLY
#endif
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace vx {

// Left-handed view: the camera looks along its own +z, +x stays on the right of the image.
inline glm::mat4 LookAtView(const glm::vec3& eye, const glm::vec3& target, const glm::vec3& up = {0, 1, 0}) {
  return glm::lookAtLH(eye, target, up);
}

// Perspective for the left-handed view above, OpenGL clip depth (-1..1). fovY in degrees.
inline glm::mat4 PerspectiveProjection(float fovYDegrees, float aspect, float zNear, float zFar) {
  return glm::perspectiveLH_NO(glm::radians(fovYDegrees), aspect, zNear, zFar);
}

}  // namespace vx
