#pragma once
// Debris bursts: small cubes or quads thrown out with random velocities, pulled down by
// gravity, spinning, shrinking and fading at the end of their life. Plain simulation; the
// caller steps it and appends it to a RenderList.
#include <cstdint>
#include <vector>

#include "platform/render/scene/RenderList.h"

namespace vx {

struct BurstSettings {
  glm::vec3 origin{0.f};
  int count = 12;
  float speedMin = 2.f, speedMax = 5.f;
  float upward = 0.6f;       // 0 = any direction, 1 = straight up on average
  float sizeMin = 0.08f, sizeMax = 0.18f;
  float lifetime = 0.9f;     // seconds, each particle gets 70..100% of it
  glm::vec3 gravity{0.f, -14.f, 0.f};
  float groundY = 0.f;       // particles bounce once here and then slide
  std::vector<glm::vec4> colors{{1.f, 1.f, 1.f, 1.f}};
};

class ParticleSystem {
 public:
  struct Particle {
    glm::vec3 position, velocity, spinAxis;
    float angle, spinSpeed;  // degrees, degrees per second
    float size, age, life;
    glm::vec4 color;
  };

  explicit ParticleSystem(uint32_t seed = 1) : state_(seed ? seed : 1) {}

  void Burst(const BurstSettings& settings);
  void Update(float dt);
  void Clear() { particles_.clear(); }
  size_t Alive() const { return particles_.size(); }
  const std::vector<Particle>& Particles() const { return particles_; }

  // Draws each live particle as `mesh` (a unit cube or quad) scaled to its size.
  void Append(RenderList& list, const Mesh& mesh, const Material& material) const;

 private:
  float Random01();
  float Range(float a, float b) { return a + (b - a) * Random01(); }

  struct Owned {
    float groundY;
    glm::vec3 gravity;
  };
  std::vector<Particle> particles_;
  std::vector<Owned> settings_;  // parallel to particles_
  uint32_t state_;
};

}  // namespace vx
