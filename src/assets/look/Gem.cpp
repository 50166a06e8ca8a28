/*
 * Paints the gem picture in software and registers it with the engine's inline pictures.
 * RasteriseGem tests sample points against a fixed set of coloured triangles through InTriangle
 * and averages them into RGBA pixels. RegisterInlinePictures passes that function on under
 * kGemSprite, so the engine can ask for the size it needs.
 */
#include "assets/look/Gem.h"

#include <mutex>

#include "platform/render/scene/InlinePictures.h"
#include "platform/render/scene/RenderMath.h"

namespace vexa::assets::look {
namespace {

// Checks which side of each edge the point lies on; it is outside only when the signs are mixed.
// Either winding order works, and a point exactly on an edge counts as inside.
bool InTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  auto side = [](glm::vec2 p0, glm::vec2 p1, glm::vec2 q) {
    return (p1.x - p0.x) * (q.y - p0.y) - (p1.y - p0.y) * (q.x - p0.x);
  };
  const float d0 = side(a, b, p), d1 = side(b, c, p), d2 = side(c, a, p);
  const bool neg = d0 < 0 || d1 < 0 || d2 < 0, pos = d0 > 0 || d1 > 0 || d2 > 0;
  return !(neg && pos);
}

}  // namespace

std::vector<uint8_t> RasteriseGem(int size) {
  struct Facet {
    glm::vec2 a, b, c;
    glm::vec3 color;
  };
  // Unit square, y down: a cut gem with a table on top and a pavilion down to the tip.
  const glm::vec2 G0{0.04f, 0.38f}, G1{0.27f, 0.38f}, G2{0.5f, 0.38f}, G3{0.73f, 0.38f}, G4{0.96f, 0.38f};
  const glm::vec2 T0{0.25f, 0.1f}, T2{0.75f, 0.1f}, B{0.5f, 0.95f};
  const glm::vec3 bright{0.85f, 1.f, 1.f}, light{0.45f, 0.92f, 1.f}, mid{0.15f, 0.7f, 0.98f},
      dark{0.05f, 0.45f, 0.9f}, deep{0.03f, 0.3f, 0.75f};
  // Five facets above the line y = 0.38 and four below it, meeting at shared edges. The first
  // match wins, so a sample on a shared edge is counted once.
  const Facet facets[] = {
      {G0, T0, G1, light}, {G1, T0, G2, mid},  {T0, T2, G2, bright}, {G2, T2, G3, light},
      {G3, T2, G4, mid},   {G0, G1, B, dark},  {G1, G2, B, mid},     {G2, G3, B, light},
      {G3, G4, B, deep},
  };
  const glm::vec3 outline{0.02f, 0.18f, 0.5f};
  const glm::vec2 centre{0.5f, 0.45f};
  std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4, 0);
  constexpr int kSub = 4;  // supersampling per axis for smooth edges
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      glm::vec3 sum(0.f);
      float cover = 0.f;
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          const glm::vec2 p{(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSub) / static_cast<float>(size),
                            (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSub) / static_cast<float>(size)};
          // Inner facets shrunk towards the centre leave a dark rim as the outline.
          const glm::vec2 inner = centre + (p - centre) * 1.09f;
          bool hit = false;
          for (const auto& f : facets) {
            if (InTriangle(inner, f.a, f.b, f.c)) {
              sum += f.color;
              cover += 1.f;
              hit = true;
              break;
            }
          }
          if (hit) continue;
          for (const auto& f : facets) {
            if (InTriangle(p, f.a, f.b, f.c)) {
              sum += outline;
              cover += 1.f;
              break;
            }
          }
        }
      }
      uint8_t* o = &px[(static_cast<size_t>(y) * size + x) * 4];
      if (cover > 0.f) {
        // Dividing by the covered samples alone keeps edge pixels from darkening; the alpha
        // carries the coverage.
        const glm::vec3 c = sum / cover;
        o[0] = static_cast<uint8_t>(c.x * 255.f + 0.5f);
        o[1] = static_cast<uint8_t>(c.y * 255.f + 0.5f);
        o[2] = static_cast<uint8_t>(c.z * 255.f + 0.5f);
      }
      // With 4 of 16 samples covered, this gives 0.25 * 255 + 0.5, stored as 64.
      o[3] = static_cast<uint8_t>(cover / (kSub * kSub) * 255.f + 0.5f);
    }
  }
  return px;
}

void RegisterInlinePictures() {
  static std::once_flag once;
  std::call_once(once, [] { vx::RegisterInlinePicture(kGemSprite, {RasteriseGem, vx::InlineTint::OwnColours}); });
}

}  // namespace vexa::assets::look
