#include "assets/sound/MusicTrack.h"

#include <array>

#include "assets/sound/Synth.h"

namespace vexa::assets {

namespace {

constexpr float kBeat = 0.5f;  // 120 beats a minute
constexpr int kBars = 4;
constexpr float kBar = 4 * kBeat;

// C, G, A minor, F: a bar each. Roots for the bass, three of the chord's tones high up for the lead.
struct Chord {
  float root;
  std::array<float, 3> tones;
};
constexpr std::array<Chord, kBars> kChords{{
    {130.81f, {523.25f, 659.25f, 783.99f}},
    {98.00f, {493.88f, 587.33f, 783.99f}},
    {110.00f, {523.25f, 659.25f, 880.00f}},
    {87.31f, {523.25f, 698.46f, 880.00f}},
}};
// Which chord tone the lead plays on each eighth of a bar (3: the lowest an octave up).
constexpr std::array<int, 8> kArpeggio{0, 1, 2, 1, 3, 2, 1, 2};

}  // namespace

vx::SoundClip MakeMusicTrack() {
  Synth s(kBars * kBar);
  for (int bar = 0; bar < kBars; ++bar) {
    const Chord& c = kChords[bar];
    const float at = bar * kBar;
    for (int beat = 0; beat < 4; ++beat) {
      const float t = at + beat * kBeat;
      // A kick with a click on top, which a phone's small speaker can play.
      s.Tone(t, 0.16f, 180.f, 55.f, 0.45f, Synth::Sine, 5.f).Noise(t, 0.012f, 0.15f, 0.5f);
      s.Noise(t + kBeat / 2, 0.04f, 0.1f, 0.9f, 10.f);  // hat on the off-beat
    }
    for (int eighth = 0; eighth < 8; ++eighth) {
      const float t = at + eighth * kBeat / 2;
      const float bass = eighth % 2 ? c.root * 2.f : c.root;
      s.Tone(t, 0.22f, bass, bass, 0.2f, Synth::Triangle, 3.f);
      const int i = kArpeggio[eighth];
      const float lead = i == 3 ? c.tones[0] * 2.f : c.tones[i];
      s.Tone(t, 0.11f, lead, lead, 0.1f, Synth::Square, 4.f);
    }
  }
  // Every note ends inside the loop, so the seam needs no crossfade.
  return s.Finish();
}

const vx::SoundClip& MusicTrack() {
  static const vx::SoundClip track = MakeMusicTrack();
  return track;
}

}  // namespace vexa::assets
