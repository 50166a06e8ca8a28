#pragma once
// Builds a clip by summing voices into a float buffer, then clips it to 16 bits: the game's
// sounds and its music are made of these tones and noises, no recordings.
#include <cstddef>
#include <vector>

#include "platform/audio/Audio.h"

namespace vexa::assets {

class Synth {
 public:
  static constexpr int kRate = 22050;
  enum Shape { Sine = 0, Square = 1, Triangle = 2 };

  explicit Synth(float seconds);

  // A tone gliding from f0 to f1 Hz, with a quick attack and an exponential fade.
  Synth& Tone(float start, float length, float f0, float f1, float gain, int shape = Sine, float decay = 6.f);
  // Noise through a one-pole low-pass: low `brightness` thuds, high hisses.
  Synth& Noise(float start, float length, float gain, float brightness, float decay = 8.f);

  vx::SoundClip Finish() const;

 private:
  static std::size_t At(float s) { return static_cast<std::size_t>(s * kRate); }
  std::vector<float> buf_;
};

}  // namespace vexa::assets
