/*
 * Works out widget rectangles on demand from anchors, pivot and size, and measures label text
 * inside them. Each rect asks for its parent's rect, up to the visible screen, and nothing is
 * cached, so a change to a parent shows in the next call.
 */
#include "platform/ui/Widget.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"

namespace vx {

// The anchor doubles as pivot: with (0.5, 1) and position (0, -20), the top edge lies 20 units
// below the parent's top.
Widget& Widget::Place(Vec2 anchor, Vec2 position, Vec2 size) { return Place(anchor, anchor, position, size); }

Widget& Widget::Place(Vec2 anchor, Vec2 pivotPoint, Vec2 position, Vec2 size) {
  anchorMin = anchorMax = anchor;
  pivot = pivotPoint;
  anchoredPosition = position;
  sizeDelta = size;
  return *this;
}

Widget& Widget::Stretch(float margin) {
  anchorMin = Vec2(0.f);
  anchorMax = Vec2(1.f);
  pivot = Vec2(0.5f);
  anchoredPosition = Vec2(0.f);
  // Size is relative to the parent here: a margin of 20 in a width of 1080 leaves 1040, centred.
  sizeDelta = Vec2(-2.f * margin);
  return *this;
}

CanvasRect Widget::parentRect() const {
  // A second widget on the same object (a button's image) is placed inside the first one.
  const auto* first = gameObject().GetComponent<Widget>();
  // The first widget itself goes on to the ancestors, which ends the recursion.
  if (first && first != this) return first->rect();
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (const auto* w = t->gameObject().GetComponent<Widget>()) return w->rect();
  return Canvas::VisibleRect(scene().screenSize());
}

CanvasRect Widget::rect() const {
  const CanvasRect parent = parentRect();
  const Vec2 origin{parent.x, parent.y};
  const Vec2 extent{parent.w, parent.h};
  const Vec2 lo = origin + anchorMin * extent;
  const Vec2 hi = origin + anchorMax * extent;
  const Vec2 size = (hi - lo) + sizeDelta;
  const Vec2 pivotPos = lo + (hi - lo) * pivot + anchoredPosition;
  // With a point anchor at 540, pivot 0.5 and width 200, the left edge is 440.
  const Vec2 corner = pivotPos - pivot * size;
  return {corner.x, corner.y, std::max(0.f, size.x), std::max(0.f, size.y)};
}

FittedText Label::Fitted(const Font& font) const {
  const CanvasRect box = rect();
  return FitText(font, text, fontSize, {box.w, box.h}, minFontSize, wrap);
}

std::optional<CanvasRect> Label::InkRect(const Font& font) const {
  const FittedText fitted = Fitted(font);
  const TextLayout layout = font.Layout(fitted.text, fitted.size, color, align);
  if (layout.quads.empty()) return std::nullopt;
  const CanvasRect box = rect();
  const Vec2 origin = font.Origin(layout, fitted.size, align, valign, {box.x, box.y}, {box.w, box.h});
  // Starts from a real quad, since starting at zero would stretch the box to the layout's origin.
  Vec2 lo = layout.quads.front().p0, hi = layout.quads.front().p1;
  for (const GlyphQuad& q : layout.quads) {
    lo = glm::min(lo, q.p0);
    hi = glm::max(hi, q.p1);
  }
  return CanvasRect{origin.x + lo.x, origin.y + lo.y, hi.x - lo.x, hi.y - lo.y};
}

void Slider::SetValue(float v) { value_ = std::clamp(v, 0.f, 1.f); }

}  // namespace vx
