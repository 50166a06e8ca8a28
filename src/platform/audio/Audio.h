#pragma once
// Sound output: short mono clips played on demand, several at once, and one looping voice for
// music. Where no audio device exists (headless runs, CI, a browser before its first touch) the
// output is silent and costs nothing.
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
  // Starts the clip at this loudness (0 to 1); a busy or held output drops it rather than wait.
  virtual void Play(const SoundClip& clip, float gain = 1.f) = 0;
  // The looping voice: starts `clip` over and over at `gain`, or only changes the gain when that
  // clip already loops; null stops it.
  virtual void Loop(const SoundClip* clip, float gain) = 0;
  // Held (the app in the background): nothing is heard, and what was playing goes on when let go.
  virtual void Hold(bool held) = 0;
  // Whether anything can be heard at all.
  virtual bool Audible() const = 0;
};

class SilentAudio final : public AudioOutput {
 public:
  void Play(const SoundClip&, float) override {}
  void Loop(const SoundClip*, float) override {}
  void Hold(bool) override {}
  bool Audible() const override { return false; }
};

// The device's default output through OpenAL; silent when there is none (with the reason). The
// audio libraries' own complaints about a missing device are kept off stderr: the reason says it.
std::unique_ptr<AudioOutput> OpenDefaultAudio(std::string* whyNot = nullptr);

}  // namespace vx
