#pragma once
// Sound output: short mono clips played on demand, several at once. Where no audio device
// exists (headless runs, CI, a muted browser tab) the output is silent and costs nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx {

// 16-bit mono samples. A clip is played by address: keep it alive as long as the output.
struct SoundClip {
  int sampleRate = 22050;
  std::vector<std::int16_t> samples;
  double Seconds() const { return samples.empty() ? 0.0 : static_cast<double>(samples.size()) / sampleRate; }
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Starts the clip at this loudness (0 to 1); a busy output drops it rather than wait.
  virtual void Play(const SoundClip& clip, float gain = 1.f) = 0;
  // Whether anything can be heard at all.
  virtual bool Audible() const = 0;
};

class SilentAudio final : public AudioOutput {
 public:
  void Play(const SoundClip&, float) override {}
  bool Audible() const override { return false; }
};

// The device's default output through OpenAL; silent when there is none (with the reason).
std::unique_ptr<AudioOutput> OpenDefaultAudio(std::string* whyNot = nullptr);

}  // namespace vx
