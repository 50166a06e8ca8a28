#pragma once
// The game's music: one short loop, synthesised like the effects.
#include "platform/audio/Audio.h"

namespace vexa::assets {

// Eight seconds at 120 beats a minute that loop without a seam; made on first use and kept for
// the life of the process.
const vx::SoundClip& MusicTrack();
// Synthesises it anew (what that first use costs).
vx::SoundClip MakeMusicTrack();

}  // namespace vexa::assets
