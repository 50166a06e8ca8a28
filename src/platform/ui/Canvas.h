#pragma once
// The root of a screen-widget tree. It maps screen pixels to the canvas and routes the pointer:
// the topmost pressable button under a press takes it (colliders then do not see it), and its
// onClick runs when the press is released over it.
#include "platform/core/Scene.h"
#include "platform/ui/Widget.h"

namespace vx {

class Canvas : public Behaviour {
 public:
  // Pixel (origin bottom-left) on a screen of this size to canvas units: the canvas is scaled to
  // the screen's width (portrait); a screen wider than the canvas shape fits its height, centred.
  static Vec2 ScreenToCanvas(Vec2 pixel, Vec2 screenSize);
  static Vec2 CanvasToScreen(Vec2 canvasPoint, Vec2 screenSize);
  // The whole screen in canvas units: the 1080 x 1920 shape grown to the screen's own, so top
  // widgets anchor to the screen's edges on a taller or wider phone, not to a centred box.
  static CanvasRect VisibleRect(Vec2 screenSize);

  // The topmost button under this canvas point that takes a press (pressable, or refusing with
  // a word), or null. Later siblings and children are drawn over earlier ones and their parents.
  Button* ButtonAt(Vec2 canvasPoint) const;
  Button* pressedButton() const { return pressed_; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool TakePress(Vec2 pixel);
  void Release();
  bool Holds(const Button* b) const;
  Button* pressed_ = nullptr;
  bool hooked_ = false;
};

}  // namespace vx
