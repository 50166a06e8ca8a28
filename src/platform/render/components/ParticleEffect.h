#pragma once
// A burst effect (debris, auras). It plays when its object is switched on, so a hidden
// "DestroyFX" child bursts the moment the game activates it.
#include "platform/core/Scene.h"
#include "platform/render/scene/Particles.h"

namespace vx {

class ParticleEffect : public Behaviour {
 public:
  BurstSettings burst;
  bool playOnEnable = true;
  // Keeps bursting every `repeatSeconds` while active (auras); 0 plays once.
  float repeatSeconds = 0.f;

  void Play();
  void Stop() { playing_ = false; }
  void Clear() { system_.Clear(); }
  bool IsPlaying() const { return playing_ || system_.Alive() > 0; }
  const ParticleSystem& system() const { return system_; }

  void OnEnable() override {
    if (playOnEnable) Play();
  }
  void Update() override;

 private:
  ParticleSystem system_{7};
  bool playing_ = false;
  float sinceBurst_ = 0.f;
};

}  // namespace vx
