#pragma once
// The music: one loop on the home screen and through a run, softer on the game-over and pause
// screens, lowered further under a full-screen ad, off when the player turns sound or music off. The loudness glides between those
// levels instead of jumping.
#include <functional>

#include "platform/audio/Audio.h"
#include "platform/core/Scene.h"

namespace vx {
class AdNetwork;
}

namespace vexa {

class PauseMenu;
class Settings;

class Music : public vx::Behaviour {
 public:
  vx::AudioOutput* audio = nullptr;
  const Settings* settings = nullptr;
  const PauseMenu* pause = nullptr;
  const vx::AdNetwork* ads = nullptr;  // none: no ad ever covers the game
  // The looping track. Asked for only once something can be heard, so a silent run never makes it.
  std::function<const vx::SoundClip&()> track;

  static constexpr float kLoud = 0.3f;
  static constexpr float kSoft = 0.12f;
  // Under a video or an interstitial: the ad is what the player attends to, on any screen.
  static constexpr float kUnderAd = 0.04f;
  // Real seconds to glide from silence to kLoud.
  static constexpr float kGlideSeconds = 0.6f;

  // Where the loudness is heading now: 0 with sound or music off.
  float Target() const;
  // What the loop plays at now; 0 while it is stopped.
  float gain() const { return gain_; }

  void Update() override;

 private:
  float gain_ = 0.f;
};

}  // namespace vexa
