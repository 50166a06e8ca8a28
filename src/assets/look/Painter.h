#pragma once
// A small anti-aliased painter for the screens' pictures: filled circles, rounded boxes, thick
// lines and polygons, blended one over another into an RGBA picture. Shapes are given in a
// design space of `designWidth` x `designHeight` units with y pointing down (like most drawing
// tools), whatever the picture's size in pixels.
#include <vector>

#include "platform/render/scene/Image.h"
#include "platform/render/scene/RenderMath.h"

namespace vexa::assets::look {

class Painter {
 public:
  Painter(int width, int height, float designWidth = 100.f, float designHeight = 100.f);

  void Circle(glm::vec2 centre, float radius, glm::vec4 color);
  void Ellipse(glm::vec2 centre, glm::vec2 radii, glm::vec4 color);
  void Ring(glm::vec2 centre, float radius, float width, glm::vec4 color);
  void RoundRect(glm::vec2 min, glm::vec2 max, float radius, glm::vec4 color);
  // A thick line with round ends.
  void Line(glm::vec2 a, glm::vec2 b, float width, glm::vec4 color);
  // Any simple polygon (even-odd fill); `grow` widens it by that much all round.
  void Polygon(const std::vector<glm::vec2>& points, glm::vec4 color, float grow = 0.f);

  // The picture, straight alpha, top row first. Fully transparent pixels take the colour of
  // their painted neighbours so that filtering does not darken the edges.
  vx::PixelImage Finish() const;

 private:
  // Fills every pixel by its signed distance (negative inside) in design units.
  template <class Sdf>
  void Fill(glm::vec2 lo, glm::vec2 hi, glm::vec4 color, Sdf sdf);

  int w_, h_;
  float scale_;  // pixels per design unit
  std::vector<glm::vec4> px_;  // premultiplied
};

}  // namespace vexa::assets::look
