/*
 * Simulates short-lived debris and turns it into mesh instances. A burst draws each piece's
 * motion, size and life from a seeded generator and puts its ground height and gravity in a second
 * array. Each update ages, moves and bounces the pieces and drops the expired ones; drawing reads
 * the result without changing it.
 */
#include "platform/render/scene/Particles.h"

#include <algorithm>
#include <cmath>

namespace vx {

float ParticleSystem::Random01() {
  // xorshift32: effects need no quality, only repeatability from the seed.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // The top 24 bits fit a float exactly, so the result runs from 0 up to but not including 1.
  return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Burst(const BurstSettings& s) {
  for (int i = 0; i < s.count; ++i) {
    glm::vec3 dir{Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f)};
    if (glm::dot(dir, dir) < 1e-4f) dir = {0, 1, 0};
    // With upward 0.6, a sideways (1, 0, 0) becomes (0.4, 0.6, 0), then about (0.55, 0.83, 0) at
    // unit length.
    dir = glm::normalize(glm::normalize(dir) * (1.f - s.upward) + glm::vec3(0, s.upward, 0));
    Particle p;
    p.position = s.origin;
    p.velocity = dir * Range(s.speedMin, s.speedMax);
    // The fixed y of 1 keeps the axis from having zero length.
    p.spinAxis = glm::normalize(glm::vec3{Range(-1.f, 1.f), 1.f, Range(-1.f, 1.f)});
    p.angle = Range(0.f, 360.f);
    p.spinSpeed = Range(-540.f, 540.f);
    p.size = Range(s.sizeMin, s.sizeMax);
    p.age = 0.f;
    p.life = s.lifetime * Range(0.7f, 1.f);
    p.color = s.colors.empty() ? glm::vec4(1.f) : s.colors[static_cast<size_t>(i) % s.colors.size()];
    particles_.push_back(p);
    settings_.push_back({s.groundY, s.gravity});
  }
}

void ParticleSystem::Update(float dt) {
  size_t out = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    const Owned o = settings_[i];
    p.age += dt;
    if (p.age >= p.life) continue;
    p.velocity += o.gravity * dt;
    p.position += p.velocity * dt;
    const float floor = o.groundY + p.size * 0.5f;
    if (p.position.y < floor) {
      p.position.y = floor;
      if (p.velocity.y < 0.f) p.velocity.y = -p.velocity.y * 0.3f;
      p.velocity.x *= 0.7f;
      p.velocity.z *= 0.7f;
      p.spinSpeed *= 0.6f;
    }
    p.angle += p.spinSpeed * dt;
    // Survivors slide down in order; out never passes i, so no unread entry is overwritten.
    particles_[out] = p;
    settings_[out] = o;
    ++out;
  }
  particles_.resize(out);
  settings_.resize(out);
}

void ParticleSystem::Append(RenderList& list, const Mesh& mesh, const Material& material) const {
  for (const Particle& p : particles_) {
    // Full size for most of the life, then shrink and fade together.
    const float k = std::clamp((p.life - p.age) / (p.life * 0.4f), 0.f, 1.f);
    // For a life of 1 s at age 0.8, k is 0.2 / 0.4 = 0.5: 65% of the size and half the alpha.
    const glm::mat4 world = glm::scale(
        glm::rotate(glm::translate(glm::mat4(1.f), p.position), glm::radians(p.angle), p.spinAxis),
        glm::vec3(p.size * (0.3f + 0.7f * k)));
    glm::vec4 tint = p.color;
    tint.w *= k;
    list.instances.push_back({&mesh, &material, world, tint, false});
  }
}

}  // namespace vx
