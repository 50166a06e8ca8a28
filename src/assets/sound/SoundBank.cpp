/*
 * Builds each cue's clip as a chain of Synth calls and keeps the results in one array indexed by
 * the cue's number. CueClip fills the whole array on its first call, whichever cue is asked for;
 * later calls only read it. LoadSounds merely stores CueClip's address, so nothing is synthesised
 * until that pointer is called.
 */
#include "assets/sound/SoundBank.h"

#include <array>
#include <mutex>

#include "assets/sound/Synth.h"

namespace vexa::assets {

namespace {

vx::SoundClip Make(Cue cue) {
  switch (cue) {
    case Cue::Shot: return Synth(0.07f).Tone(0.f, 0.07f, 1400.f, 500.f, 0.35f, 1).Finish();
    case Cue::Hit: return Synth(0.09f).Noise(0.f, 0.09f, 0.7f, 0.5f).Tone(0.f, 0.06f, 300.f, 120.f, 0.3f).Finish();
    case Cue::BoxBreak:
      return Synth(0.18f).Noise(0.f, 0.18f, 0.8f, 0.25f, 5.f).Tone(0.f, 0.1f, 180.f, 70.f, 0.4f, 2).Finish();
    case Cue::GateGood:
      // Each tone starts before the last one has ended (0.08 against 0.1, 0.16 against 0.18), so
      // the steps overlap and their samples add. The final one ends at 0.16 + 0.14 = 0.3, the
      // buffer's length; anything longer would be cut off.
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
    case Cue::TargetHit:
      return Synth(0.05f).Noise(0.f, 0.05f, 0.45f, 0.7f, 10.f).Tone(0.f, 0.04f, 900.f, 450.f, 0.25f, 2, 8.f).Finish();
    case Cue::Purchase:
      return Synth(0.36f)
          .Noise(0.f, 0.04f, 0.3f, 0.8f)
          .Tone(0.f, 0.12f, 1175.f, 1175.f, 0.25f, 0)
          .Tone(0.08f, 0.28f, 1760.f, 1760.f, 0.25f, 0, 4.f)
          .Finish();
    case Cue::Count: break;
  }
  // Count, or a value no case lists, ends here with a default clip.
  return {};
}

}  // namespace

const vx::SoundClip& CueClip(Cue cue) {
  static std::once_flag once;
  static std::array<vx::SoundClip, kCueCount> clips;
  // Threads that arrive during the first call wait here until every clip is made, so none reads a
  // half-filled array.
  std::call_once(once, [] {
    for (int i = 0; i < kCueCount; ++i) clips[i] = Make(static_cast<Cue>(i));
  });
  // The index is not checked: the cue's number must lie from 0 to kCueCount - 1.
  return clips[static_cast<int>(cue)];
}

void LoadSounds(Feedback& feedback) {
  feedback.clipOf = &CueClip;  // made on the first sound played
}

}  // namespace vexa::assets
