/*
 * Adds shaped tones and noise into a float buffer whose length is fixed at construction, then
 * converts the sum to 16-bit samples. Tone and Noise return the object itself so calls can be
 * chained, and Finish leaves the buffer as it was.
 */
#include "assets/sound/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vexa::assets {

namespace {

constexpr float kPi = 3.14159265f;

// 4 ms in, then a fade that reaches silence at the end, so no clip clicks.
float Envelope(float t, float length, float decay) {
  const float attack = std::min(1.f, t / 0.004f);
  const float tail = std::clamp((length - t) / 0.01f, 0.f, 1.f);
  return attack * tail * std::exp(-decay * t / length);
}

}  // namespace

Synth::Synth(float seconds) : buf_(At(seconds), 0.f) {}

Synth& Synth::Tone(float start, float length, float f0, float f1, float gain, int shape, float decay) {
  float phase = 0.f;
  const std::size_t a = At(start), n = At(length);
  for (std::size_t i = 0; i < n && a + i < buf_.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float k = t / length;
    // The phase is summed step by step because the frequency changes with k; this keeps the wave
    // continuous through the glide.
    phase += 2.f * kPi * (f0 + (f1 - f0) * k) / kRate;
    float v = std::sin(phase);
    if (shape == Square) v = v >= 0.f ? 0.6f : -0.6f;
    // asin turns the sine into straight ramps between -pi/2 and pi/2, and 2/pi scales them to -1
    // to 1.
    if (shape == Triangle) v = 2.f / kPi * std::asin(v);
    buf_[a + i] += v * gain * Envelope(t, length, decay);
  }
  return *this;
}

Synth& Synth::Noise(float start, float length, float gain, float brightness, float decay) {
  // The fixed seed gives the same noise on every call.
  std::uint32_t state = 0x9e3779b9u;
  float low = 0.f;
  const std::size_t a = At(start), n = At(length);
  for (std::size_t i = 0; i < n && a + i < buf_.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    const float white = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.f - 1.f;
    low += brightness * (white - low);
    const float t = static_cast<float>(i) / kRate;
    buf_[a + i] += low * gain * Envelope(t, length, decay);
  }
  return *this;
}

vx::SoundClip Synth::Finish() const {
  vx::SoundClip c;
  c.sampleRate = kRate;
  c.samples.resize(buf_.size());
  // Overlapping voices can sum past 1, so the clamp must come before the cast, which is undefined
  // for values that do not fit.
  for (std::size_t i = 0; i < buf_.size(); ++i)
    c.samples[i] = static_cast<std::int16_t>(std::clamp(buf_[i], -1.f, 1.f) * 32000.f);
  return c;
}

}  // namespace vexa::assets
