#pragma once
// The gem, the game's currency: drawn inline in text as "<sprite=0>".
#include <cstdint>
#include <vector>

namespace vexa::assets::look {

inline constexpr int kGemSprite = 0;

// The gem drawn into an RGBA buffer of size x size (top row first).
std::vector<uint8_t> RasteriseGem(int size);

// Registers the game's inline pictures with the engine; once a process, whoever calls first.
void RegisterInlinePictures();

}  // namespace vexa::assets::look
