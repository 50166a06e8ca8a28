#include "assets/sound/SoundBank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace vexa::assets {

namespace {

constexpr int kRate = 22050;
constexpr float kPi = 3.14159265f;

// Builds a clip by summing voices into a float buffer, then clips it to 16 bits.
class Synth {
 public:
  explicit Synth(float seconds) : buf_(static_cast<std::size_t>(seconds * kRate), 0.f) {}

  // A tone gliding from f0 to f1 Hz, with a quick attack and an exponential fade.
  // shape: 0 sine, 1 square, 2 triangle.
  Synth& Tone(float start, float length, float f0, float f1, float gain, int shape = 0, float decay = 6.f) {
    float phase = 0.f;
    const std::size_t a = At(start), n = Count(length);
    for (std::size_t i = 0; i < n && a + i < buf_.size(); ++i) {
      const float t = static_cast<float>(i) / kRate;
      const float k = t / length;
      phase += 2.f * kPi * (f0 + (f1 - f0) * k) / kRate;
      float v = std::sin(phase);
      if (shape == 1) v = v >= 0.f ? 0.6f : -0.6f;
      if (shape == 2) v = 2.f / kPi * std::asin(v);
      buf_[a + i] += v * gain * Envelope(t, length, decay);
    }
    return *this;
  }

  // Noise through a one-pole low-pass: low `brightness` thuds, high hisses.
  Synth& Noise(float start, float length, float gain, float brightness, float decay = 8.f) {
    std::uint32_t state = 0x9e3779b9u;
    float low = 0.f;
    const std::size_t a = At(start), n = Count(length);
    for (std::size_t i = 0; i < n && a + i < buf_.size(); ++i) {
      state = state * 1664525u + 1013904223u;
      const float white = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.f - 1.f;
      low += brightness * (white - low);
      const float t = static_cast<float>(i) / kRate;
      buf_[a + i] += low * gain * Envelope(t, length, decay);
    }
    return *this;
  }

  vx::SoundClip Finish() const {
    vx::SoundClip c;
    c.sampleRate = kRate;
    c.samples.resize(buf_.size());
    for (std::size_t i = 0; i < buf_.size(); ++i)
      c.samples[i] = static_cast<std::int16_t>(std::clamp(buf_[i], -1.f, 1.f) * 32000.f);
    return c;
  }

 private:
  static std::size_t At(float s) { return static_cast<std::size_t>(s * kRate); }
  static std::size_t Count(float s) { return static_cast<std::size_t>(s * kRate); }
  // 4 ms in, then a fade that reaches silence at the end, so no clip clicks.
  static float Envelope(float t, float length, float decay) {
    const float attack = std::min(1.f, t / 0.004f);
    const float tail = std::clamp((length - t) / 0.01f, 0.f, 1.f);
    return attack * tail * std::exp(-decay * t / length);
  }
  std::vector<float> buf_;
};

vx::SoundClip Make(Cue cue) {
  switch (cue) {
    case Cue::Shot: return Synth(0.07f).Tone(0.f, 0.07f, 1400.f, 500.f, 0.35f, 1).Finish();
    case Cue::Hit: return Synth(0.09f).Noise(0.f, 0.09f, 0.7f, 0.5f).Tone(0.f, 0.06f, 300.f, 120.f, 0.3f).Finish();
    case Cue::BoxBreak:
      return Synth(0.18f).Noise(0.f, 0.18f, 0.8f, 0.25f, 5.f).Tone(0.f, 0.1f, 180.f, 70.f, 0.4f, 2).Finish();
    case Cue::GateGood:
      return Synth(0.3f)
          .Tone(0.f, 0.1f, 660.f, 660.f, 0.3f, 2)
          .Tone(0.08f, 0.1f, 880.f, 880.f, 0.3f, 2)
          .Tone(0.16f, 0.14f, 1320.f, 1320.f, 0.3f, 2)
          .Finish();
    case Cue::GateBad:
      return Synth(0.3f).Tone(0.f, 0.14f, 440.f, 400.f, 0.35f, 1).Tone(0.12f, 0.18f, 300.f, 220.f, 0.35f, 1).Finish();
    case Cue::Join: return Synth(0.08f).Tone(0.f, 0.08f, 900.f, 1300.f, 0.3f, 0).Finish();
    case Cue::Death: return Synth(0.16f).Tone(0.f, 0.16f, 220.f, 80.f, 0.5f, 2).Noise(0.f, 0.05f, 0.3f, 0.3f).Finish();
    case Cue::Win:
      return Synth(0.9f)
          .Tone(0.f, 0.16f, 523.f, 523.f, 0.3f, 2, 3.f)
          .Tone(0.15f, 0.16f, 659.f, 659.f, 0.3f, 2, 3.f)
          .Tone(0.3f, 0.16f, 784.f, 784.f, 0.3f, 2, 3.f)
          .Tone(0.45f, 0.45f, 1046.f, 1046.f, 0.35f, 2, 3.f)
          .Finish();
    case Cue::Lose:
      return Synth(0.8f)
          .Tone(0.f, 0.22f, 392.f, 380.f, 0.3f, 2, 3.f)
          .Tone(0.22f, 0.22f, 330.f, 320.f, 0.3f, 2, 3.f)
          .Tone(0.44f, 0.36f, 262.f, 230.f, 0.3f, 2, 3.f)
          .Finish();
    case Cue::Tap: return Synth(0.035f).Tone(0.f, 0.035f, 1800.f, 1200.f, 0.3f, 0, 4.f).Finish();
    case Cue::GiftOpen:
      return Synth(0.6f)
          .Noise(0.f, 0.15f, 0.5f, 0.6f)
          .Tone(0.05f, 0.5f, 600.f, 1800.f, 0.25f, 0, 3.f)
          .Tone(0.2f, 0.4f, 1200.f, 2400.f, 0.15f, 0, 3.f)
          .Finish();
    case Cue::CoinCount:
      return Synth(0.22f).Tone(0.f, 0.08f, 1568.f, 1568.f, 0.25f, 0).Tone(0.06f, 0.16f, 2093.f, 2093.f, 0.25f, 0).Finish();
    case Cue::Count: break;
  }
  return {};
}

}  // namespace

const vx::SoundClip& CueClip(Cue cue) {
  static std::once_flag once;
  static std::array<vx::SoundClip, kCueCount> clips;
  std::call_once(once, [] {
    for (int i = 0; i < kCueCount; ++i) clips[i] = Make(static_cast<Cue>(i));
  });
  return clips[static_cast<int>(cue)];
}

void LoadSounds(Feedback& feedback) {
  feedback.clipOf = &CueClip;  // made on the first sound played
}

}  // namespace vexa::assets
