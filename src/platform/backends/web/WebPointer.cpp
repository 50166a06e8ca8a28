/*
 * Turns the page's touch and mouse events on one canvas into a single pointer that is sampled by
 * polling. The constructor registers the browser callbacks, which convert positions to
 * drawing-buffer pixels and pass them with an id to Down, Move and Up. Down gives the pointer to
 * an id, and events of other ids are then dropped until its Up; Take hands out the gathered state.
 */
#include "platform/backends/web/WebPointer.h"

#include <emscripten/html5.h>

namespace vx {

namespace {

WebPointer* Self(void* user) { return static_cast<WebPointer*>(user); }

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  WebPointer& p = *Self(user);
  // The list also holds fingers that had no part in this event. Without the isChanged test, a
  // second finger lifting would release the first one too.
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    const Vec2 at = p.canvas().ToPixels(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
      p.Down(t.identifier, at);
    else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE)
      p.Move(t.identifier, at);
    else
      p.Up(t.identifier);
  }
  return EM_TRUE;  // no scrolling, zooming, long-press menu or emulated mouse events
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  WebPointer& p = *Self(user);
  const Vec2 at = p.canvas().ToPixels(static_cast<double>(e->targetX), static_cast<double>(e->targetY));
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
    // The mouse goes by id -1, which is kMouse; only its main button presses and releases.
    if (e->button == 0) p.Down(-1, at);
  } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    p.Move(-1, at);
  } else if (e->button == 0) {
    p.Up(-1);
  }
  return EM_TRUE;
}

}  // namespace

WebPointer::WebPointer(const char* selector, const WebCanvas& canvas) : canvas_(canvas) {
  // The callbacks get `this` as a raw pointer, so the object must stay at one address while they
  // are registered.
  emscripten_set_touchstart_callback(selector, this, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(selector, this, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(selector, this, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(selector, this, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback(selector, this, EM_TRUE, OnMouse);
  // Moves and the release are heard on the canvas only; a drag that leaves it ends there.
  emscripten_set_mousemove_callback(selector, this, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(selector, this, EM_TRUE, OnMouse);
  emscripten_set_mouseleave_callback(selector, this, EM_TRUE, [](int, const EmscriptenMouseEvent*, void* user) {
    Self(user)->Up(-1);
    return EM_TRUE;
  });
}

void WebPointer::Down(long id, Vec2 pixel) {
  if (owner_ != kNone) return;
  owner_ = id;
  position_ = pixel;
  down_ = true;
  pressedSinceFrame_ = true;
  changed_ = true;
}

void WebPointer::Move(long id, Vec2 pixel) {
  // The mouse may hover; a finger that is not the pointer is ignored.
  if (owner_ != id && !(owner_ == kNone && id == kMouse)) return;
  position_ = pixel;
  changed_ = true;
}

void WebPointer::Up(long id) {
  if (owner_ != id) return;
  owner_ = kNone;
  down_ = false;
  changed_ = true;
}

std::optional<WebPointer::Sample> WebPointer::Take() {
  if (!changed_) return std::nullopt;
  // After a quick tap down_ is already false but pressedSinceFrame_ is true: this call returns
  // down = true and leaves changed_ set, the next returns down = false and clears it.
  const bool down = down_ || pressedSinceFrame_;
  pressedSinceFrame_ = false;
  changed_ = down != down_;  // a tap inside one frame releases at the next
  return Sample{position_, down};
}

}  // namespace vx
