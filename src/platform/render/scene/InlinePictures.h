#pragma once
// Pictures that rich text draws inline: "<sprite=N>" draws inline picture N. The engine has none
// of its own; the game registers them, and the font bakes each into a square region of its atlas
// below the glyphs. A picture registered after a font was made reaches it at its next Refresh.
#include <cstdint>
#include <functional>
#include <vector>

namespace vx {

// How a picture takes the colour of the text around it.
enum class InlineTint {
  OwnColours,  // drawn in its own colours, with the text's opacity
  TextColour,  // a mask: its alpha shaped, coloured like the text
};

struct InlinePicture {
  // RGBA of size x size pixels, top row first.
  std::function<std::vector<uint8_t>(int size)> draw;
  InlineTint tint = InlineTint::OwnColours;
};

inline constexpr int kInlinePictureCount = 6;  // indices 0 to 5

// Registers picture `index`, replacing one registered before; false for an index out of range
// or a picture that draws nothing.
bool RegisterInlinePicture(int index, InlinePicture picture);
// The picture registered under `index`, or null.
const InlinePicture* FindInlinePicture(int index);
// Counts every registration, so a font can tell that its atlas is behind.
uint64_t InlinePicturesVersion();

}  // namespace vx
