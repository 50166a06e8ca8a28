#pragma once
// Sound and vibration outputs that remember what they were asked for instead of doing it.
#include <vector>

#include "assets/sound/SoundBank.h"
#include "platform/audio/Audio.h"
#include "platform/core/Haptics.h"

namespace vexa::testing {

class RecordingAudio : public vx::AudioOutput {
 public:
  std::vector<const vx::SoundClip*> played;
  // The looping voice: what loops now (null: nothing) at what gain, and how often it was told.
  const vx::SoundClip* looping = nullptr;
  float loopGain = 0.f;
  int loopCalls = 0;
  bool held = false;
  bool audible = true;

  void Play(const vx::SoundClip& clip, float) override { played.push_back(&clip); }
  void Loop(const vx::SoundClip* clip, float gain) override {
    looping = clip;
    loopGain = clip ? gain : 0.f;
    ++loopCalls;
  }
  void Hold(bool h) override { held = h; }
  bool Audible() const override { return audible; }
  int Count(Cue cue) const {
    int n = 0;
    for (const auto* c : played) n += c == &assets::CueClip(cue);
    return n;
  }
};

class RecordingHaptics : public vx::Haptics {
 public:
  std::vector<int> buzzes;  // milliseconds, in order
  void Vibrate(int milliseconds) override { buzzes.push_back(milliseconds); }
};

}  // namespace vexa::testing
