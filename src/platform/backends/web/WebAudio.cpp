#include "platform/backends/web/WebAudio.h"

#include <emscripten.h>

#include <string>

#include "platform/core/Log.h"

namespace vx {

namespace {

WebAudio* current = nullptr;

// Remembers the audio contexts made from now on, and on every touch end, mouse release or key
// (in the capture phase, before the game sees it) opens the output and wakes them. Each of those
// events counts as a gesture on every browser, iOS included.
EM_JS(void, PageListenForGestures, (), {
  var Real = window.AudioContext || window.webkitAudioContext;
  if (!Real) return;
  var made = [];
  var Tracked = function(options) {
    var c = options === undefined ? new Real() : new Real(options);
    made.push(c);
    return c;
  };
  Tracked.prototype = Real.prototype;
  window.AudioContext = Tracked;
  if (window.webkitAudioContext) window.webkitAudioContext = Tracked;
  var gesture = function() {
    Module['_vx_web_audio_gesture']();
    if (Module['vxAudioHeld']) return;
    made.forEach(function(c) {
      if (c.state !== 'running' && c.state !== 'closed') c.resume();
    });
  };
  ['touchend', 'mouseup', 'keydown'].forEach(function(e) { window.addEventListener(e, gesture, true); });
});
EM_JS(void, PageHoldAudio, (int held), { Module['vxAudioHeld'] = held !== 0; });

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void vx_web_audio_gesture() {
  if (current) current->Open();
}
}

WebAudio::WebAudio() {
  current = this;
  PageListenForGestures();
}

WebAudio::~WebAudio() {
  if (current == this) current = nullptr;
}

void WebAudio::Open() {
  if (tried_) return;
  tried_ = true;
  std::string why;
  device_ = OpenDefaultAudio(&why);
  if (!why.empty()) LogWarning("sound: " + why + "; playing without sound");
  if (held_) device_->Hold(true);
}

void WebAudio::Play(const SoundClip& clip, float gain) {
  if (device_) device_->Play(clip, gain);
}

void WebAudio::Loop(const SoundClip* clip, float gain) {
  if (device_) device_->Loop(clip, gain);
}

void WebAudio::Hold(bool held) {
  held_ = held;
  PageHoldAudio(held ? 1 : 0);
  if (device_) device_->Hold(held);
}

}  // namespace vx
