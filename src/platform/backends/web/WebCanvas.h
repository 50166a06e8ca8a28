#pragma once
// The page's canvas with a WebGL2 context, sized to its on-screen size times the device pixel
// ratio (capped, since every extra pixel costs frame time on a phone).
#include <string>

#include "platform/core/Math.h"

namespace vx {

class WebCanvas {
 public:
  // False with a reason when the browser has no WebGL2.
  bool Create(const char* selector, std::string* error);
  // Matches the drawing buffer to the canvas's CSS size; true when it changed.
  bool Fit();
  int width() const { return width_; }
  int height() const { return height_; }
  // CSS pixels to drawing-buffer pixels, origin bottom-left as the pointer reports it.
  Vec2 ToPixels(double cssX, double cssY) const;

  static void* GetProcAddress(const char* name);
  // Highest device pixel ratio used for the drawing buffer, lowered when frames come too slowly.
  static constexpr double kMaxPixelRatio = 2.0;
  double pixelRatioCap() const { return ratioCap_; }
  void SetPixelRatioCap(double cap) { ratioCap_ = cap; }

 private:
  std::string selector_;
  int width_ = 0, height_ = 0;
  double cssWidth_ = 1.0, cssHeight_ = 1.0;
  double ratioCap_ = kMaxPixelRatio;
};

}  // namespace vx
