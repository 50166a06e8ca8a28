/*
 * Plays clips through OpenAL, whose calls are bound into a table when sound is first asked for.
 * OpenDefaultAudio quietens the libraries, loads the table, opens device and context, and hands
 * them to the output object; a failure on the way gives a silent output instead. The object shares
 * a fixed set of voices among short sounds, keeps one more for the loop, and uploads each clip
 * once. The order matters: the log settings come before the first OpenAL call, and the context is
 * current before any voice is made.
 */
#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#ifdef VX_QUIET_ALSA
#include <alsa/asoundlib.h>
#endif

#include "platform/audio/Audio.h"
#include "platform/core/SharedLibrary.h"

namespace vx {

namespace {

// The OpenAL calls made here. Natively the library is opened with the first device, so the
// tools, which never ask for one, never load it; the browser's toolchain links its own.
#define VX_AL_CALLS(X)                                                                                  \
  X(alBufferData) X(alDeleteBuffers) X(alDeleteSources) X(alGenBuffers) X(alGenSources) X(alGetSourcei) \
  X(alSourcePausev) X(alSourcePlay) X(alSourcePlayv) X(alSourceStop) X(alSourceStopv) X(alSourcef)      \
  X(alSourcei) X(alcCloseDevice) X(alcCreateContext) X(alcDestroyContext) X(alcGetProcAddress)          \
  X(alcIsExtensionPresent) X(alcMakeContextCurrent) X(alcOpenDevice)

// One pointer per listed call, its type taken from the OpenAL header, so the list is the single
// place to add a call.
struct AlCalls {
#define VX_AL_POINTER(name) decltype(&::name) name = nullptr;
  VX_AL_CALLS(VX_AL_POINTER)
#undef VX_AL_POINTER
};

// Opened once; null, with the reason, when the library or one of its calls is missing.
const AlCalls* LoadAl(std::string* why) {
  // Static like the table, so later callers still get the reason although the loading is not tried
  // again. It is declared first because the loader writes to it.
  static std::string failure;
  static const std::optional<AlCalls> calls = []() -> std::optional<AlCalls> {
    AlCalls loaded;
#ifdef __EMSCRIPTEN__
#define VX_AL_BIND(name) loaded.name = &::name;
#else
    constexpr const char* kOpenAl = "libopenal.so.1";
    void* library = OpenSharedLibrary(kOpenAl, &failure);
    if (!library) return std::nullopt;
#define VX_AL_BIND(name)                                                 \
  loaded.name = SharedFunction<decltype(loaded.name)>(library, #name);   \
  if (!loaded.name) {                                                    \
    failure = std::string(kOpenAl) + " has no " #name;                   \
    return std::nullopt;                                                 \
  }
#endif
    // Expands to one binding per call; natively the first call not found ends the loading with its
    // name in the reason.
    VX_AL_CALLS(VX_AL_BIND)
#undef VX_AL_BIND
    return loaded;
  }();
  if (!calls && why) *why = failure;
  // Points into the static table, so it stays valid for the output that keeps a reference to it.
  return calls ? &*calls : nullptr;
}

using PauseDeviceFn = void (*)(ALCdevice*);

// The extension's entry points come back as data pointers.
PauseDeviceFn DeviceCall(const AlCalls& al, ALCdevice* device, const char* name) {
  // Goes through an integer because C++ does not guarantee a direct cast from a data pointer to a
  // function pointer.
  return reinterpret_cast<PauseDeviceFn>(reinterpret_cast<std::uintptr_t>(al.alcGetProcAddress(device, name)));
}

// Owns the device and the context from construction on. The context must already be current, since
// the constructor creates its voices in it.
class OpenAlAudio final : public AudioOutput {
 public:
  OpenAlAudio(const AlCalls& al, ALCdevice* device, ALCcontext* context)
      : al_(al), device_(device), context_(context) {
    al_.alGenSources(kSources, sources_);
    al_.alGenSources(1, &loop_);
    al_.alSourcei(loop_, AL_LOOPING, AL_TRUE);
    if (al_.alcIsExtensionPresent(device_, "ALC_SOFT_pause_device") == ALC_TRUE) {
      pauseDevice_ = DeviceCall(al_, device_, "alcDevicePauseSOFT");
      resumeDevice_ = DeviceCall(al_, device_, "alcDeviceResumeSOFT");
    }
  }
  ~OpenAlAudio() override {
    // The calls below act on the current context, so this one is chosen first. Voices go before
    // buffers, because OpenAL refuses to delete a buffer still attached to a source; the context
    // goes before its device.
    al_.alcMakeContextCurrent(context_);
    if (held_) Hold(false);
    al_.alSourceStopv(kSources, sources_);
    al_.alSourceStop(loop_);
    al_.alDeleteSources(kSources, sources_);
    al_.alDeleteSources(1, &loop_);
    for (auto& [clip, buffer] : buffers_) al_.alDeleteBuffers(1, &buffer);
    al_.alcMakeContextCurrent(nullptr);
    al_.alcDestroyContext(context_);
    al_.alcCloseDevice(device_);
  }

  void Play(const SoundClip& clip, float gain) override {
    // Refusing new sounds while held also keeps a paused voice from being taken as a free one
    // below.
    if (held_ || clip.samples.empty() || gain <= 0.f) return;
    const ALuint buffer = BufferOf(clip);
    for (ALuint s : sources_) {
      ALint state = AL_STOPPED;
      al_.alGetSourcei(s, AL_SOURCE_STATE, &state);
      // The first voice not playing is reused; with all 16 busy the loop runs out and the sound is
      // dropped.
      if (state == AL_PLAYING) continue;
      al_.alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
      al_.alSourcef(s, AL_GAIN, Clamped(gain));
      al_.alSourcePlay(s);
      return;
    }
  }

  void Loop(const SoundClip* clip, float gain) override {
    // Zero gain stops the loop and forgets the clip: going from 0.5 to 0.2 only turns it down, but
    // 0 and then 0.5 starts it from the beginning.
    if (!clip || clip->samples.empty() || gain <= 0.f) {
      if (looping_) al_.alSourceStop(loop_);
      looping_ = nullptr;
      return;
    }
    al_.alSourcef(loop_, AL_GAIN, Clamped(gain));
    if (clip == looping_) return;
    // A source must be stopped before it can take another buffer.
    al_.alSourceStop(loop_);
    al_.alSourcei(loop_, AL_BUFFER, static_cast<ALint>(BufferOf(*clip)));
    al_.alSourcePlay(loop_);
    looping_ = clip;
  }

  void Hold(bool held) override {
    // A repeated hold must not reach the code below, where it would empty the list of paused
    // voices and leave nothing to resume.
    if (held == held_) return;
    held_ = held;
    // Both calls are needed, or a paused device could not be resumed.
    if (pauseDevice_ && resumeDevice_) {
      (held ? pauseDevice_ : resumeDevice_)(device_);
      return;
    }
    // Without the device pause, each playing voice is paused and later picked up again.
    if (held) {
      paused_.clear();
      for (ALuint s : AllSources()) {
        ALint state = AL_STOPPED;
        al_.alGetSourcei(s, AL_SOURCE_STATE, &state);
        // Only voices playing now are noted; playing a finished one on release would start it
        // again from the beginning.
        if (state == AL_PLAYING) paused_.push_back(s);
      }
      if (!paused_.empty()) al_.alSourcePausev(static_cast<ALsizei>(paused_.size()), paused_.data());
    } else if (!paused_.empty()) {
      al_.alSourcePlayv(static_cast<ALsizei>(paused_.size()), paused_.data());
      paused_.clear();
    }
  }

  bool Audible() const override { return true; }

 private:
  // Enough voices for a burst of short sounds at once.
  static constexpr int kSources = 16;

  // Needs no lower bound, as both callers have turned away gains of zero or less; 1.5 becomes 1.
  static float Clamped(float gain) { return gain > 1.f ? 1.f : gain; }

  std::vector<ALuint> AllSources() const {
    std::vector<ALuint> all(sources_, sources_ + kSources);
    all.push_back(loop_);
    return all;
  }

  // Uploads a clip at its first use and finds it by address afterwards, so later changes to its
  // samples are not heard. The size is in bytes: 22050 samples make 44100.
  ALuint BufferOf(const SoundClip& clip) {
    auto it = buffers_.find(&clip);
    if (it != buffers_.end()) return it->second;
    ALuint b = 0;
    al_.alGenBuffers(1, &b);
    al_.alBufferData(b, AL_FORMAT_MONO16, clip.samples.data(), static_cast<ALsizei>(clip.samples.size() * sizeof(std::int16_t)),
                 clip.sampleRate);
    buffers_[&clip] = b;
    return b;
  }

  const AlCalls& al_;
  ALCdevice* device_;
  ALCcontext* context_;
  ALuint sources_[kSources] = {};
  ALuint loop_ = 0;
  // Null while nothing loops; compared by address to tell a new clip from a change of gain.
  const SoundClip* looping_ = nullptr;
  bool held_ = false;
  PauseDeviceFn pauseDevice_ = nullptr;
  PauseDeviceFn resumeDevice_ = nullptr;
  // Filled only when the device pause is not available.
  std::vector<ALuint> paused_;
  std::map<const SoundClip*, ALuint> buffers_;
};

#ifdef VX_QUIET_ALSA
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

// OpenAL and the ALSA library under it each print their own lines when there is no device.
// OpenAL reads its log level once, at its first call; one set by the user is left alone.
void QuietenAudioLibraries() {
  // The static makes this run once, however often an output is opened.
  static const bool once = [] {
#ifndef __EMSCRIPTEN__
    setenv("ALSOFT_LOGLEVEL", "0", 0);
#endif
#ifdef VX_QUIET_ALSA
    // Opened here, before OpenAL opens it for its device, so the handler is in place first.
    if (void* alsa = OpenSharedLibrary("libasound.so.2"))
      if (auto setHandler = SharedFunction<decltype(&::snd_lib_error_set_handler)>(alsa, "snd_lib_error_set_handler"))
        setHandler(&IgnoreAlsaError);
#endif
    return true;
  }();
  (void)once;
}

}  // namespace

// The result is never null, so callers can play without a check. `whyNot` is written only when the
// output is silent.
std::unique_ptr<AudioOutput> OpenDefaultAudio(std::string* whyNot) {
  QuietenAudioLibraries();
  std::string missing;
  const AlCalls* calls = LoadAl(&missing);
  if (!calls) {
    if (whyNot) *whyNot = "no sound library (" + missing + ")";
    return std::make_unique<SilentAudio>();
  }
  const AlCalls& al = *calls;
  ALCdevice* device = al.alcOpenDevice(nullptr);
  if (!device) {
    if (whyNot) *whyNot = "no audio device";
    return std::make_unique<SilentAudio>();
  }
  ALCcontext* context = al.alcCreateContext(device, nullptr);
  if (!context || al.alcMakeContextCurrent(context) != ALC_TRUE) {
    // Nothing owns the device or context yet, so both are released by hand here.
    if (context) al.alcDestroyContext(context);
    al.alcCloseDevice(device);
    if (whyNot) *whyNot = "the audio device cannot be used";
    return std::make_unique<SilentAudio>();
  }
  return std::make_unique<OpenAlAudio>(al, device, context);
}

}  // namespace vx
