/*
 * Creates a WebGL2 context on the page's canvas and keeps its drawing buffer matched to the
 * displayed size. Fit records the CSS size and the pixel size together, and ToPixels uses their
 * ratio, so Fit must run again after a layout change or a new ratio cap.
 */
#include "platform/backends/web/WebCanvas.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

namespace vx {

bool WebCanvas::Create(const char* selector, std::string* error) {
  selector_ = selector;
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = false;
  attrs.antialias = false;  // the renderer draws into its own framebuffer and copies it here
  attrs.depth = false;
  attrs.stencil = false;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(selector, &attrs);
  if (ctx <= 0) {
    if (error) *error = "this browser has no WebGL2";
    return false;
  }
  emscripten_webgl_make_context_current(ctx);
  Fit();
  return true;
}

bool WebCanvas::Fit() {
  double w = 0.0, h = 0.0;
  emscripten_get_element_css_size(selector_.c_str(), &w, &h);
  // At least 1, since ToPixels divides by these.
  cssWidth_ = std::max(w, 1.0);
  cssHeight_ = std::max(h, 1.0);
  // A canvas shown at 390x844 with device ratio 3 and cap 2 gets 780x1688 pixels; the inner max
  // keeps the upper bound from falling below 1, which clamp does not allow.
  const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, std::max(1.0, ratioCap_));
  const int pw = std::max(1, static_cast<int>(std::lround(cssWidth_ * ratio)));
  const int ph = std::max(1, static_cast<int>(std::lround(cssHeight_ * ratio)));
  // Setting a canvas's size clears it, so an unchanged size is left alone.
  if (pw == width_ && ph == height_) return false;
  width_ = pw;
  height_ = ph;
  emscripten_set_canvas_element_size(selector_.c_str(), pw, ph);
  return true;
}

Vec2 WebCanvas::ToPixels(double cssX, double cssY) const {
  const double x = cssX * width_ / cssWidth_;
  const double y = height_ - cssY * height_ / cssHeight_;
  return {static_cast<float>(x), static_cast<float>(y)};
}

void* WebCanvas::GetProcAddress(const char* name) { return emscripten_webgl_get_proc_address(name); }

}  // namespace vx
