#include <AL/al.h>
#include <AL/alc.h>

#include <map>

#include "platform/audio/Audio.h"

namespace vx {

namespace {

class OpenAlAudio final : public AudioOutput {
 public:
  OpenAlAudio(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
    alGenSources(kSources, sources_);
  }
  ~OpenAlAudio() override {
    alcMakeContextCurrent(context_);
    alSourceStopv(kSources, sources_);
    alDeleteSources(kSources, sources_);
    for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  void Play(const SoundClip& clip, float gain) override {
    if (clip.samples.empty() || gain <= 0.f) return;
    const ALuint buffer = BufferOf(clip);
    for (ALuint s : sources_) {
      ALint state = AL_STOPPED;
      alGetSourcei(s, AL_SOURCE_STATE, &state);
      if (state == AL_PLAYING) continue;
      alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
      alSourcef(s, AL_GAIN, gain > 1.f ? 1.f : gain);
      alSourcePlay(s);
      return;
    }
  }
  bool Audible() const override { return true; }

 private:
  // Enough voices for a burst of short sounds at once.
  static constexpr int kSources = 16;

  ALuint BufferOf(const SoundClip& clip) {
    auto it = buffers_.find(&clip);
    if (it != buffers_.end()) return it->second;
    ALuint b = 0;
    alGenBuffers(1, &b);
    alBufferData(b, AL_FORMAT_MONO16, clip.samples.data(), static_cast<ALsizei>(clip.samples.size() * sizeof(std::int16_t)),
                 clip.sampleRate);
    buffers_[&clip] = b;
    return b;
  }

  ALCdevice* device_;
  ALCcontext* context_;
  ALuint sources_[kSources] = {};
  std::map<const SoundClip*, ALuint> buffers_;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenDefaultAudio(std::string* whyNot) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    if (whyNot) *whyNot = "no audio device";
    return std::make_unique<SilentAudio>();
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    if (whyNot) *whyNot = "the audio device cannot be used";
    return std::make_unique<SilentAudio>();
  }
  return std::make_unique<OpenAlAudio>(device, context);
}

}  // namespace vx
