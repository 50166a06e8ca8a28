/*
 * Converts between screen pixels and canvas units, and carries a pointer press from the scene's
 * hook to a button. The hook records the button under the press; Update then waits for the release
 * and runs a handler only if the same button is still on top there. The tree may change in
 * between, so the remembered button is looked up again before use.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <vector>

namespace vx {

namespace {
struct Fit {
  float scale;
  Vec2 offset;
};
Fit FitFor(Vec2 screen) {
  // A 1080 x 2400 screen gets scale 1 and a vertical offset of 240, so its visible rect runs from
  // y = -240 to 2160.
  float scale = screen.x / kUiCanvasWidth;
  if (kUiCanvasHeight * scale > screen.y) scale = screen.y / kUiCanvasHeight;
  // An empty screen would otherwise make ScreenToCanvas divide by zero.
  if (scale <= 0.f) scale = 1.f;
  const Vec2 offset{(screen.x - kUiCanvasWidth * scale) * 0.5f, (screen.y - kUiCanvasHeight * scale) * 0.5f};
  return {scale, offset};
}
}  // namespace

Vec2 Canvas::ScreenToCanvas(Vec2 pixel, Vec2 screenSize) {
  const Fit f = FitFor(screenSize);
  return (pixel - f.offset) / f.scale;
}

Vec2 Canvas::CanvasToScreen(Vec2 canvasPoint, Vec2 screenSize) {
  const Fit f = FitFor(screenSize);
  return canvasPoint * f.scale + f.offset;
}

CanvasRect Canvas::VisibleRect(Vec2 screenSize) {
  if (!(screenSize.x > 0.f) || !(screenSize.y > 0.f)) return {0.f, 0.f, kUiCanvasWidth, kUiCanvasHeight};
  const Vec2 lo = ScreenToCanvas({0.f, 0.f}, screenSize);
  const Vec2 hi = ScreenToCanvas(screenSize, screenSize);
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Button* Canvas::ButtonAt(Vec2 p) const {
  Button* hit = nullptr;
  // Pre-order walk: whatever comes later is drawn on top.
  std::vector<const Transform*> stack{&transform()};
  while (!stack.empty()) {
    const Transform* t = stack.back();
    stack.pop_back();
    const GameObject& o = t->gameObject();
    // Skips the whole subtree, as the children are not pushed.
    if (!o.activeInHierarchy()) continue;
    for (const auto& c : o.components())
      if (auto* b = dynamic_cast<Button*>(c.get()); b && (b->Pressable() || b->Refuses()) && b->rect().Contains(p)) hit = b;
    const auto& kids = t->children();
    // Pushed in reverse so the first child is popped first and the last hit found is the topmost.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  return hit;
}

void Canvas::Awake() {
  Scene& s = scene();
  if (s.hooks().pointerTakenByUi) return;  // one canvas routes the pointer
  s.hooks().pointerTakenByUi = [this](Vec2 pixel) { return TakePress(pixel); };
  hooked_ = true;
}

void Canvas::OnDestroy() {
  // The hook captures this canvas, so it must not outlive it. Only the canvas that set it clears
  // it.
  if (hooked_) scene().hooks().pointerTakenByUi = nullptr;
  hooked_ = false;
}

bool Canvas::TakePress(Vec2 pixel) {
  Release();
  if (!isActiveAndEnabled()) return false;
  Button* b = ButtonAt(ScreenToCanvas(pixel, scene().screenSize()));
  if (!b) return false;
  pressed_ = b;
  b->pressed_ = true;
  return true;
}

// Compares addresses without dereferencing b, which may point to a destroyed button.
bool Canvas::Holds(const Button* b) const {
  std::vector<const Transform*> stack{&transform()};
  while (!stack.empty()) {
    const Transform* t = stack.back();
    stack.pop_back();
    for (const auto& c : t->gameObject().components())
      if (c.get() == b) return true;
    for (const Transform* k : t->children()) stack.push_back(k);
  }
  return false;
}

void Canvas::Release() {
  // The pressed button may have been destroyed since the press.
  if (pressed_ && Holds(pressed_)) pressed_->pressed_ = false;
  pressed_ = nullptr;
}

void Canvas::Update() {
  if (!pressed_) return;
  Input& in = scene().input();
  if (in.pointerHeld()) return;
  // Taken before Release, which clears pressed_. The handlers run last, after the press state is
  // reset.
  Button* b = Holds(pressed_) ? pressed_ : nullptr;
  Release();
  if (!b) return;
  // A click needs the release over the same button, still pressable.
  if (ButtonAt(ScreenToCanvas(in.pointerPosition(), scene().screenSize())) != b) return;
  if (b->Pressable())
    b->Click();
  else if (b->Refuses())
    b->onRefused();
}

}  // namespace vx
