/*
 * Fires bursts at the object's current position and, while repeating, restarts the timer from zero
 * at each burst, dropping any time left over.
 */
#include "platform/render/components/ParticleEffect.h"

namespace vx {

void ParticleEffect::Play() {
  BurstSettings b = burst;
  b.origin = transform().position() + burst.origin;
  system_.Burst(b);
  playing_ = repeatSeconds > 0.f;
  sinceBurst_ = 0.f;
}

void ParticleEffect::Update() {
  const float dt = scene().time().deltaTime;
  system_.Update(dt);
  if (playing_ && repeatSeconds > 0.f) {
    sinceBurst_ += dt;
    if (sinceBurst_ >= repeatSeconds) Play();
  }
}

}  // namespace vx
