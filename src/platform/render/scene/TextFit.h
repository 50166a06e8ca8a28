#pragma once
// Fitting a text into its box: a text too wide (or, on several lines, too tall) shrinks, never
// below a floor, and where the box allows it breaks into lines at spaces and between CJK
// characters. The screens draw and the layout checks measure the same fitted text.
#include <string>
#include <string_view>

#include "platform/render/scene/Font.h"

namespace vx {

struct FittedText {
  std::string text;  // with the line breaks wrapping added
  float size = 0.f;  // line height
};

// The text as it fits `box` (width, height): unchanged when it already does; else the largest
// size from `size` down to `minSize` at which it fits (wrapped when `wrap`), or at `minSize` when
// none does. A text set below the floor keeps its own size.
FittedText FitText(const Font& font, std::string_view text, float size, glm::vec2 box, float minSize, bool wrap);

// Whether a laid-out text fits `box`: its width, and its height when it has several lines (one
// line may stand taller than a tight box: nothing is clipped).
bool LayoutFits(const TextLayout& layout, glm::vec2 box);

// The text broken greedily into lines no wider than `width` at this size (a single word wider
// than that stays whole on its line).
std::string WrapText(const Font& font, std::string_view text, float size, float width);

}  // namespace vx
