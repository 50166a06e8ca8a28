#pragma once
// The reply of the automation protocol's `widgets` command: what a finger can press and what an eye
// can read on the screen now, and where, at the session's screen size.
#include <nlohmann/json.hpp>

namespace vx {
class Font;
}

namespace vexa::bot {
class Session;
}

namespace vexa {

// "widgets" (the pressable buttons' names), "at" (each one's centre), "rects" (each one's
// [x0, y0, x1, y1]) as screen fractions with the origin bottom-left, and "texts": every label a
// player can see, with its "name", "text", "rect" (what its glyphs cover, as fractions) and
// "height" (its line height in screen pixels).
nlohmann::json WidgetReport(bot::Session& session, const vx::Font& font);

}  // namespace vexa
