/*
 * Steps seeded particle bursts through simulated time and checks their motion, expiry and fading.
 * Burst creates the particles, Update moves and ages them, and Append turns the living ones into
 * render instances. Time passes only through Update, so the runs do not depend on the real clock.
 */
#include <gtest/gtest.h>

#include "platform/render/scene/Particles.h"

namespace vx {
namespace {

BurstSettings Burst() {
  BurstSettings s;
  s.origin = {0, 2, 0};
  s.count = 30;
  s.lifetime = 1.f;
  s.colors = {{1, 0, 0, 1}, {0, 0, 1, 1}};
  return s;
}

TEST(Particles, FallBounceOnTheGroundAndDieAfterTheirLifetime) {
  ParticleSystem ps(42);
  ps.Burst(Burst());
  ASSERT_EQ(ps.Alive(), 30u);
  float lowest = 1e9f;
  for (int i = 0; i < 30; ++i) {
    ps.Update(0.02f);
    for (const auto& p : ps.Particles()) lowest = std::min(lowest, p.position.y - p.size * 0.5f);
  }
  EXPECT_GE(lowest, -1e-4f);
  // Gravity: everything that is still flying is slower upwards than at the start.
  for (const auto& p : ps.Particles()) EXPECT_LT(p.velocity.y, 5.f);
  // The first loop covered 0.6 s; these 60 steps bring the total to 1.8 s, well past the 1 s
  // lifetime.
  for (int i = 0; i < 60; ++i) ps.Update(0.02f);
  EXPECT_EQ(ps.Alive(), 0u);
}

TEST(Particles, SameSeedSameBurstAndTheyFadeWhenAppended) {
  ParticleSystem a(7), b(7), c(8);
  a.Burst(Burst());
  b.Burst(Burst());
  c.Burst(Burst());
  EXPECT_EQ(a.Particles()[5].velocity, b.Particles()[5].velocity);
  EXPECT_NE(a.Particles()[5].velocity, c.Particles()[5].velocity);

  const Mesh cube = meshes::Box();
  const Material mat;
  RenderList early, late;
  a.Append(early, cube, mat);
  for (int i = 0; i < 33; ++i) a.Update(0.02f);  // 0.66 s: into the fade of most particles
  a.Append(late, cube, mat);
  ASSERT_EQ(early.instances.size(), 30u);
  EXPECT_EQ(early.instances[0].tint.w, 1.f);
  // Two colours alternate, so instance 0 is red and instance 1 blue.
  EXPECT_EQ(early.instances[1].tint, glm::vec4(0, 0, 1, 1));  // colours cycle through the list
  float minAlpha = 1.f;
  for (const auto& in : late.instances) minAlpha = std::min(minAlpha, in.tint.w);
  EXPECT_LT(minAlpha, 0.9f);
}

}  // namespace
}  // namespace vx
