#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#ifdef VX_QUIET_ALSA
#include <alsa/asoundlib.h>
#endif

#include "platform/audio/Audio.h"

namespace vx {

namespace {

using PauseDeviceFn = void (*)(ALCdevice*);

// The extension's entry points come back as data pointers.
PauseDeviceFn DeviceCall(ALCdevice* device, const char* name) {
  return reinterpret_cast<PauseDeviceFn>(reinterpret_cast<std::uintptr_t>(alcGetProcAddress(device, name)));
}

class OpenAlAudio final : public AudioOutput {
 public:
  OpenAlAudio(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
    alGenSources(kSources, sources_);
    alGenSources(1, &loop_);
    alSourcei(loop_, AL_LOOPING, AL_TRUE);
    if (alcIsExtensionPresent(device_, "ALC_SOFT_pause_device") == ALC_TRUE) {
      pauseDevice_ = DeviceCall(device_, "alcDevicePauseSOFT");
      resumeDevice_ = DeviceCall(device_, "alcDeviceResumeSOFT");
    }
  }
  ~OpenAlAudio() override {
    alcMakeContextCurrent(context_);
    if (held_) Hold(false);
    alSourceStopv(kSources, sources_);
    alSourceStop(loop_);
    alDeleteSources(kSources, sources_);
    alDeleteSources(1, &loop_);
    for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  void Play(const SoundClip& clip, float gain) override {
    if (held_ || clip.samples.empty() || gain <= 0.f) return;
    const ALuint buffer = BufferOf(clip);
    for (ALuint s : sources_) {
      ALint state = AL_STOPPED;
      alGetSourcei(s, AL_SOURCE_STATE, &state);
      if (state == AL_PLAYING) continue;
      alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
      alSourcef(s, AL_GAIN, Clamped(gain));
      alSourcePlay(s);
      return;
    }
  }

  void Loop(const SoundClip* clip, float gain) override {
    if (!clip || clip->samples.empty() || gain <= 0.f) {
      if (looping_) alSourceStop(loop_);
      looping_ = nullptr;
      return;
    }
    alSourcef(loop_, AL_GAIN, Clamped(gain));
    if (clip == looping_) return;
    alSourceStop(loop_);
    alSourcei(loop_, AL_BUFFER, static_cast<ALint>(BufferOf(*clip)));
    alSourcePlay(loop_);
    looping_ = clip;
  }

  void Hold(bool held) override {
    if (held == held_) return;
    held_ = held;
    if (pauseDevice_ && resumeDevice_) {
      (held ? pauseDevice_ : resumeDevice_)(device_);
      return;
    }
    // Without the device pause, each playing voice is paused and later picked up again.
    if (held) {
      paused_.clear();
      for (ALuint s : AllSources()) {
        ALint state = AL_STOPPED;
        alGetSourcei(s, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) paused_.push_back(s);
      }
      if (!paused_.empty()) alSourcePausev(static_cast<ALsizei>(paused_.size()), paused_.data());
    } else if (!paused_.empty()) {
      alSourcePlayv(static_cast<ALsizei>(paused_.size()), paused_.data());
      paused_.clear();
    }
  }

  bool Audible() const override { return true; }

 private:
  // Enough voices for a burst of short sounds at once.
  static constexpr int kSources = 16;

  static float Clamped(float gain) { return gain > 1.f ? 1.f : gain; }

  std::vector<ALuint> AllSources() const {
    std::vector<ALuint> all(sources_, sources_ + kSources);
    all.push_back(loop_);
    return all;
  }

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
  ALuint loop_ = 0;
  const SoundClip* looping_ = nullptr;
  bool held_ = false;
  PauseDeviceFn pauseDevice_ = nullptr;
  PauseDeviceFn resumeDevice_ = nullptr;
  std::vector<ALuint> paused_;
  std::map<const SoundClip*, ALuint> buffers_;
};

#ifdef VX_QUIET_ALSA
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

// OpenAL and the ALSA library under it each print their own lines when there is no device.
// OpenAL reads its log level once, at its first call; one set by the user is left alone.
void QuietenAudioLibraries() {
  static const bool once = [] {
#ifndef __EMSCRIPTEN__
    setenv("ALSOFT_LOGLEVEL", "0", 0);
#endif
#ifdef VX_QUIET_ALSA
    snd_lib_error_set_handler(&IgnoreAlsaError);
#endif
    return true;
  }();
  (void)once;
}

}  // namespace

std::unique_ptr<AudioOutput> OpenDefaultAudio(std::string* whyNot) {
  QuietenAudioLibraries();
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
