/*
 * Rasterises shapes by signed distance. Each shape method works out a bounding box and a distance
 * function and passes both to Fill, which turns distance into edge coverage and blends the colour
 * over what is already there, so the order of calls is the stacking order. Pixels stay
 * premultiplied in floats until Finish converts a copy to straight 8-bit colour; the painter
 * itself is left unchanged and can go on painting.
 */
#include "assets/look/Painter.h"

#include <algorithm>
#include <cmath>

namespace vexa::assets::look {

using glm::vec2;
using glm::vec4;

// The smaller of the two ratios fits the whole design space into the picture: 600 x 120 pixels for
// 500 x 100 units gives 1.2 pixels per unit. The origin stays at the top left, so any spare room
// is at the right or bottom. Both design sizes must be above zero.
Painter::Painter(int width, int height, float designWidth, float designHeight)
    : w_(std::max(width, 1)),
      h_(std::max(height, 1)),
      scale_(std::min(static_cast<float>(w_) / designWidth, static_cast<float>(h_) / designHeight)),
      px_(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_), vec4(0.f)) {}

template <class Sdf>
void Painter::Fill(vec2 lo, vec2 hi, vec4 color, Sdf sdf) {
  // A pixel and a half of margin, so the soft edge is not cut off by the bounding box.
  const float pad = 1.5f / scale_;
  // Clamping to the picture lets shapes reach past its borders; the outside part is simply not
  // painted.
  const int x0 = std::max(0, static_cast<int>(std::floor((lo.x - pad) * scale_)));
  const int y0 = std::max(0, static_cast<int>(std::floor((lo.y - pad) * scale_)));
  const int x1 = std::min(w_, static_cast<int>(std::ceil((hi.x + pad) * scale_)));
  const int y1 = std::min(h_, static_cast<int>(std::ceil((hi.y + pad) * scale_)));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const vec2 p{(static_cast<float>(x) + 0.5f) / scale_, (static_cast<float>(y) + 0.5f) / scale_};
      // Coverage falls from 1 to 0 over one pixel centred on the edge: a pixel centre exactly on
      // the edge gets 0.5, one a quarter pixel outside gets 0.25, each times the colour's alpha.
      const float cover = std::clamp(0.5f - sdf(p) * scale_, 0.f, 1.f) * color.w;
      if (cover <= 0.f) continue;
      vec4& d = px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)];
      // Premultiplied "over": white at cover 0.5 on opaque red gives (1, 0.5, 0.5, 1).
      d = vec4(glm::vec3(color) * cover, cover) + d * (1.f - cover);
    }
}

void Painter::Circle(vec2 c, float r, vec4 color) {
  Fill(c - r, c + r, color, [&](vec2 p) { return glm::length(p - c) - r; });
}

void Painter::Ellipse(vec2 c, vec2 radii, vec4 color) {
  // Distance scaled by the gradient: close enough for edges a pixel wide.
  Fill(c - radii, c + radii, color, [&](vec2 p) {
    const vec2 q = (p - c) / radii;
    const float k = glm::length(q);
    const float g = glm::length(q / radii);
    // With radii 20 and 10, a point 22 to the right of the centre has k = 1.1 and g = 0.055, which
    // gives a distance of 2. At the exact centre g is 0, so a fixed inside value avoids dividing
    // by it.
    return g > 0.f ? (k - 1.f) * k / g : -1.f;
  });
}

void Painter::Ring(vec2 c, float r, float width, vec4 color) {
  // The radius runs to the middle of the band: radius 17 and width 9 cover 12.5 to 21.5.
  const float outer = r + width * 0.5f;
  Fill(c - outer, c + outer, color, [&](vec2 p) { return std::abs(glm::length(p - c) - r) - width * 0.5f; });
}

void Painter::RoundRect(vec2 lo, vec2 hi, float radius, vec4 color) {
  const vec2 c = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
  // A radius above half the shorter side would turn the box inside out, so it is capped there,
  // which gives fully round ends.
  radius = std::min(radius, std::min(half.x, half.y));
  Fill(lo, hi, color, [&](vec2 p) {
    const vec2 q = glm::abs(p - c) - half + radius;
    return glm::length(glm::max(q, vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - radius;
  });
}

void Painter::Line(vec2 a, vec2 b, float width, vec4 color) {
  const float r = width * 0.5f;
  Fill(glm::min(a, b) - r, glm::max(a, b) + r, color, [&](vec2 p) {
    const vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // Clamping to the segment makes the round ends; with a equal to b the line becomes a dot.
    const float t = len2 > 0.f ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
    return glm::length(p - (a + ab * t)) - r;
  });
}

void Painter::Polygon(const std::vector<vec2>& pts, vec4 color, float grow) {
  if (pts.size() < 3) return;
  vec2 lo = pts[0], hi = pts[0];
  for (const vec2& p : pts) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  Fill(lo - grow, hi + grow, color, [&](vec2 p) {
    float d = 1e30f;
    bool inside = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const vec2 a = pts[j], b = pts[i], ab = b - a;
      const float len2 = glm::dot(ab, ab);
      const float t = len2 > 0.f ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
      d = std::min(d, glm::length(p - (a + ab * t)));
      // Counts crossings to the right of the point. Treating one end of an edge as open counts a
      // shared corner once and skips level edges, so the division never meets a zero height.
      if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * ab.x) inside = !inside;
    }
    return (inside ? -d : d) - grow;
  });
}

vx::PixelImage Painter::Finish() const {
  std::vector<vec4> straight(px_.size());
  for (std::size_t i = 0; i < px_.size(); ++i) {
    const vec4& p = px_[i];
    straight[i] = p.w > 0.f ? vec4(glm::vec3(p) / p.w, p.w) : vec4(0.f);
  }
  // Two rounds of bleeding colour into the empty pixels next to painted ones.
  for (int round = 0; round < 2; ++round) {
    // Results go into a copy, so a round reads only what the round before it left and colour
    // spreads one pixel per round.
    std::vector<vec4> next = straight;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x);
        // Painted pixels are left alone, and the second round also leaves those the first one
        // coloured.
        if (straight[i].w > 0.f || (round > 0 && straight[i] != vec4(0.f))) continue;
        glm::vec3 sum(0.f);
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
            const vec4& q = straight[static_cast<std::size_t>(ny) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(nx)];
            if (q.w > 0.f || glm::vec3(q) != glm::vec3(0.f)) {
              sum += glm::vec3(q);
              ++n;
            }
          }
        if (n > 0) next[i] = vec4(sum / static_cast<float>(n), 0.f);
      }
    straight = std::move(next);
  }
  vx::PixelImage img;
  img.width = w_;
  img.height = h_;
  img.rgba.resize(straight.size() * 4);
  for (std::size_t i = 0; i < straight.size(); ++i)
    for (int k = 0; k < 4; ++k)
      img.rgba[i * 4 + static_cast<std::size_t>(k)] =
          static_cast<uint8_t>(std::lround(std::clamp(straight[i][k], 0.f, 1.f) * 255.f));
  img.version = 1;
  return img;
}

}  // namespace vexa::assets::look
