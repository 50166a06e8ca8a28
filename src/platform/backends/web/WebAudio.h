#pragma once
// Sound in the page. Browsers let audio start only from a touch, click or key, so the output
// opens (OpenAL over Web Audio) at the first of them and stays silent until then; every later
// one wakes an audio context the browser has put to sleep (a phone call on iOS, for one).
#include <memory>

#include "platform/audio/Audio.h"

namespace vx {

class WebAudio final : public AudioOutput {
 public:
  WebAudio();
  ~WebAudio() override;
  WebAudio(const WebAudio&) = delete;
  WebAudio& operator=(const WebAudio&) = delete;

  void Play(const SoundClip& clip, float gain) override;
  void Loop(const SoundClip* clip, float gain) override;
  void Hold(bool held) override;
  bool Audible() const override { return device_ && device_->Audible(); }

  // From the page's first gesture.
  void Open();

 private:
  std::unique_ptr<AudioOutput> device_;
  bool tried_ = false;
  bool held_ = false;
};

}  // namespace vx
