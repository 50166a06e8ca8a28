// Outlines summed ahead of time: around each glyph, the share of its eight ring copies that covers
// each texel, so one quad per glyph draws the ring that eight copies of the text used to.
#include <algorithm>
#include <cmath>

#include "platform/render/scene/FontImpl.h"

namespace vx {

using namespace font;

namespace {

struct Tap {
  int dx, dy;  // texels, y down the page
  float w;
};

// The ring's share at texel t is the sum of w * coverage(t + (dx, dy)) over these taps: each
// copy's bilinear read, an eighth each.
std::vector<Tap> RingTaps(OutlineRing ring) {
  const float r = ring.width * Font::kBakePixels;
  std::vector<Tap> taps;
  auto add = [&](int dx, int dy, float w) {
    if (w <= 0.f) return;
    for (Tap& t : taps)
      if (t.dx == dx && t.dy == dy) {
        t.w += w;
        return;
      }
    taps.push_back({dx, dy, w});
  };
  for (const auto& d : kOutlineDirections) {
    // A copy moved by (x, y) up the screen reads the glyph at (-x, +y) on the page.
    const float sx = -d[0] * r, sy = (d[1] - ring.drop) * r;
    const float ix = std::floor(sx), iy = std::floor(sy);
    const float fx = sx - ix, fy = sy - iy;
    const int x = static_cast<int>(ix), y = static_cast<int>(iy);
    add(x, y, (1.f - fx) * (1.f - fy) / 8.f);
    add(x + 1, y, fx * (1.f - fy) / 8.f);
    add(x, y + 1, (1.f - fx) * fy / 8.f);
    add(x + 1, y + 1, fx * fy / 8.f);
  }
  return taps;
}

}  // namespace

std::vector<uint8_t> Font::PageWithOutlines(int page) const {
  std::vector<uint8_t> out = pages_[static_cast<size_t>(page)];
  const size_t W = kAtlasSize;
  const size_t glyphRows = page == 0 ? kGlyphRows : W;
  for (size_t i = 0; i < W * glyphRows; ++i) out[i * 4] = out[i * 4 + 1] = out[i * 4 + 2] = 0;
  static const std::vector<Tap> rings[2] = {RingTaps(kLabelOutline), RingTaps(kScreenOutline)};
  constexpr int R = kOutlineReach;
  constexpr int kBorder = 2 * R + 1;  // beyond every tap of every texel written
  std::vector<float> cover, sum;
  for (const Glyph& g : impl_->glyphs) {
    if (g.page != page || g.pc.x1 <= g.pc.x0 || g.pc.y1 <= g.pc.y0) continue;
    const int x0 = g.pc.x0, y0 = g.pc.y0, x1 = g.pc.x1, y1 = g.pc.y1;
    // The glyph's own coverage with a border of zeros, so no neighbour leaks into its ring.
    const int cw = x1 - x0 + 2 * kBorder, ch = y1 - y0 + 2 * kBorder;
    cover.assign(static_cast<size_t>(cw) * static_cast<size_t>(ch), 0.f);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        cover[static_cast<size_t>((y - y0 + kBorder) * cw + (x - x0 + kBorder))] =
            pages_[static_cast<size_t>(page)][(static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4 + 3] /
            255.f;
    // Tap by tap over whole rows, which the compiler turns into vector code.
    const int rw = x1 - x0 + 2 * R, rh = y1 - y0 + 2 * R;
    for (int channel = 0; channel < 2; ++channel) {
      sum.assign(static_cast<size_t>(rw) * static_cast<size_t>(rh), 0.f);
      for (const Tap& t : rings[channel])
        for (int y = 0; y < rh; ++y) {
          const float* __restrict from =
              &cover[static_cast<size_t>((y + kBorder - R + t.dy) * cw + kBorder - R + t.dx)];
          float* __restrict to = &sum[static_cast<size_t>(y) * static_cast<size_t>(rw)];
          for (int x = 0; x < rw; ++x) to[x] += t.w * from[x];
        }
      for (int y = 0; y < rh; ++y) {
        const int py = y0 - R + y;
        if (py < 0 || static_cast<size_t>(py) >= glyphRows) continue;
        for (int x = 0; x < rw; ++x) {
          const int px = x0 - R + x;
          if (px < 0 || px >= static_cast<int>(W)) continue;
          const float v = std::clamp(
              sum[static_cast<size_t>(y) * static_cast<size_t>(rw) + static_cast<size_t>(x)], 0.f, 1.f);
          out[(static_cast<size_t>(py) * W + static_cast<size_t>(px)) * 4 + static_cast<size_t>(channel)] =
              static_cast<uint8_t>(v * 255.f + 0.5f);
        }
      }
    }
  }
  return out;
}

}  // namespace vx
