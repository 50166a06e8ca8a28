#pragma once
// The game's sound effects, synthesised here from tones and noise: no recordings.
#include "platform/audio/Audio.h"
#include "screens/Feedback.h"

namespace vexa::assets {

// The clip of each cue, made on first use and kept for the life of the process.
const vx::SoundClip& CueClip(Cue cue);

// Hands the clips to the feedback behaviour, which makes them when it first plays one.
void LoadSounds(Feedback& feedback);

}  // namespace vexa::assets
