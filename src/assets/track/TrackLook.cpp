#include "assets/track/TrackLook.h"

#include <algorithm>
#include <array>

namespace vexa::assets::look {

namespace {

using glm::vec3;
using glm::vec4;
namespace m = vx::meshes;

glm::mat4 At(const vec3& p) { return glm::translate(glm::mat4(1.f), p); }
glm::mat4 AtZ(const vec3& p, float rollDegrees) {
  return glm::rotate(At(p), glm::radians(rollDegrees), vec3(0.f, 0.f, 1.f));
}

constexpr vec4 kAsphalt{0.27f, 0.28f, 0.31f, 1.f};
constexpr vec4 kMarking{0.95f, 0.95f, 0.9f, 1.f};
constexpr vec4 kKerb{0.78f, 0.78f, 0.74f, 1.f};
constexpr vec4 kGrass{0.45f, 0.74f, 0.36f, 1.f};

vx::Material Make(vec4 base, vec3 emissive = vec3(0.f)) { return vx::Material(base, emissive); }

}  // namespace

const vx::Mesh& RoadTile() {
  static const vx::Mesh mesh = [] {
    vx::Mesh r;
    r.Append(m::Plane(10.f, 10.f, kAsphalt), At({-5.f, 0.f, 5.f}));
    for (float z : {1.f, 6.f}) r.Append(m::Plane(0.18f, 3.f, kMarking), At({-5.f, 0.01f, z + 1.5f}));
    for (float x : {-10.f, 0.f}) r.Append(m::Plane(0.14f, 10.f, kMarking), At({x + (x < 0.f ? 0.3f : -0.3f), 0.01f, 5.f}));
    // Kerbs, then grass out to the buildings.
    r.Append(m::Box({1.2f, 0.25f, 10.f}, kKerb), At({-10.6f, 0.125f, 5.f}));
    r.Append(m::Box({1.2f, 0.25f, 10.f}, kKerb), At({0.6f, 0.125f, 5.f}));
    r.Append(m::Plane(9.f, 10.f, kGrass), At({-15.7f, -0.01f, 5.f}));
    r.Append(m::Plane(9.f, 10.f, kGrass), At({5.7f, -0.01f, 5.f}));
    return r;
  }();
  return mesh;
}

const vx::Mesh& StartGround() {
  static const vx::Mesh mesh = [] {
    vx::Mesh r;
    for (float z = -50.f; z < 10.f; z += 10.f) r.Append(RoadTile(), At({5.f, 0.f, z}));
    return r;
  }();
  return mesh;
}

const vx::Mesh& BuildingRow() {
  static const vx::Mesh mesh = [] {
    // A fixed pattern, not the shared generator: the look must not shift the level's draws.
    constexpr std::array<float, 7> widths{12.f, 9.f, 14.f, 10.f, 11.f, 8.f, 13.f};
    constexpr std::array<float, 8> heights{14.f, 22.f, 10.f, 18.f, 26.f, 12.f, 16.f, 20.f};
    const std::array<vec4, 5> colours{vec4(0.93f, 0.75f, 0.55f, 1.f), vec4(0.62f, 0.78f, 0.92f, 1.f),
                                      vec4(0.95f, 0.6f, 0.55f, 1.f), vec4(0.8f, 0.8f, 0.86f, 1.f),
                                      vec4(0.98f, 0.88f, 0.5f, 1.f)};
    constexpr vec4 kWindow{0.2f, 0.3f, 0.45f, 1.f};
    constexpr float kHalf = 173.5f / 2.f;
    constexpr float kDepth = 10.f;
    vx::Mesh r;
    float z = -kHalf;
    for (int n = 0; z < kHalf - 4.f; ++n) {
      const float w = std::min(widths[n % widths.size()], kHalf - z);
      const float h = heights[(n * 3) % heights.size()];
      const float zc = z + w / 2.f;
      r.Append(m::Box({kDepth, h, w - 1.f}, colours[n % colours.size()]), At({0.f, h / 2.f, zc}));
      r.Append(m::Box({kDepth + 0.4f, 0.5f, w - 0.6f}, vec4(0.5f, 0.5f, 0.55f, 1.f)), At({0.f, h + 0.25f, zc}));
      for (float wy = 2.f; wy + 1.5f < h; wy += 3.f)
        for (float wz = z + 2.f; wz + 1.5f < z + w - 1.f; wz += 2.5f)
          r.Append(m::Box({0.1f, 1.4f, 1.2f}, kWindow), At({kDepth / 2.f + 0.02f, wy + 0.7f, wz + 0.6f}));
      z += w;
    }
    return r;
  }();
  return mesh;
}

const vx::Mesh& Box() {
  static const vx::Mesh mesh = [] {
    vx::Mesh r = m::BevelBox({0.98f, 0.98f, 0.98f}, 0.08f);
    // Darker planks across the front and back faces.
    for (float z : {-0.5f, 0.5f})
      r.Append(m::Box({0.9f, 0.16f, 0.04f}, vec4(0.7f, 0.7f, 0.7f, 1.f)), AtZ({0.f, 0.f, z}, 45.f));
    return r;
  }();
  return mesh;
}

const vx::Mesh& Bin() {
  static const vx::Mesh mesh = [] {
    vx::Mesh r;
    r.Append(m::Cylinder(0.8f, 1.9f, 12), At({0.f, 0.95f, 0.f}));
    r.Append(m::Cylinder(0.86f, 0.2f, 12, vec4(0.75f, 0.75f, 0.75f, 1.f)), At({0.f, 2.f, 0.f}));
    for (float y : {0.5f, 1.4f}) r.Append(m::Cylinder(0.83f, 0.08f, 12, vec4(0.8f, 0.8f, 0.8f, 1.f)), At({0.f, y, 0.f}));
    return r;
  }();
  return mesh;
}

const vx::Mesh& BlockBody() {
  static const vx::Mesh mesh = m::BevelBox({1.8f, 1.f, 0.35f}, 0.05f);
  return mesh;
}
const vx::Mesh& WoodVertical() {
  static const vx::Mesh mesh = m::Box({0.25f, 1.2f, 0.1f});
  return mesh;
}
const vx::Mesh& WoodHorizontal() {
  static const vx::Mesh mesh = m::Box({1.9f, 0.22f, 0.1f});
  return mesh;
}

const vx::Mesh& GatePlane() {
  static const vx::Mesh mesh = [] {
    vx::Mesh r;
    r.Append(m::Box({4.5f, 3.f, 0.08f}), At({0.f, 1.5f, 0.f}));
    return r;
  }();
  return mesh;
}
const vx::Mesh& GatePost() {
  static const vx::Mesh mesh = [] {
    vx::Mesh r;
    r.Append(m::Cylinder(0.15f, 3.4f, 8), At({0.f, 1.7f, 0.f}));
    return r;
  }();
  return mesh;
}

const vx::Mesh& SliderBall() {
  static const vx::Mesh mesh = [] {
    vx::Mesh r = m::Icosphere(0.7f, 1);
    const vec4 spike(0.85f, 0.85f, 0.85f, 1.f);
    const std::array<vec3, 6> dirs{vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 1, 0), vec3(0, -1, 0), vec3(0, 0, 1),
                                   vec3(0, 0, -1)};
    for (const vec3& d : dirs) {
      // Cones stand along +y; turn each to its direction.
      const vec3 axis = glm::cross(vec3(0, 1, 0), d);
      glm::mat4 t = At(d * 0.55f);
      if (glm::length(axis) > 1e-4f) t = glm::rotate(t, glm::radians(90.f), glm::normalize(axis));
      else if (d.y < 0.f) t = glm::rotate(t, glm::radians(180.f), vec3(1, 0, 0));
      r.Append(m::Cone(0.22f, 0.5f, 6, spike), t);
    }
    return r;
  }();
  return mesh;
}
const vx::Mesh& SliderRail() {
  static const vx::Mesh mesh = [] {
    vx::Mesh r;
    r.Append(m::Box({9.f, 0.12f, 0.4f}), At({0.f, 0.06f, 0.f}));
    for (float x : {-4.6f, 4.6f}) r.Append(m::Box({0.3f, 0.6f, 0.6f}), At({x, 0.3f, 0.f}));
    return r;
  }();
  return mesh;
}

const vx::Mesh& PendulumFrame() {
  static const vx::Mesh mesh = [] {
    vx::Mesh r;
    for (float x : {-5.f, 5.f}) r.Append(m::Box({0.4f, 8.f, 0.4f}), At({x, 4.f, 0.f}));
    r.Append(m::Box({10.4f, 0.4f, 0.4f}), At({0.f, 8.f, 0.f}));
    return r;
  }();
  return mesh;
}
const vx::Mesh& PendulumPivot() {
  static const vx::Mesh mesh = m::Icosphere(0.35f, 0);
  return mesh;
}
const vx::Mesh& PendulumArm() {
  static const vx::Mesh mesh = [] {
    vx::Mesh r;
    r.Append(m::Box({0.15f, 6.4f, 0.15f}), At({0.f, -3.2f, 0.f}));
    return r;
  }();
  return mesh;
}
const vx::Mesh& PendulumHead() {
  static const vx::Mesh mesh = m::BevelBox({1.6f, 1.6f, 1.6f}, 0.12f);
  return mesh;
}

const vx::Mesh& SpinnerHub() {
  static const vx::Mesh mesh = m::Cylinder(0.5f, 1.2f, 10);
  return mesh;
}
const vx::Mesh& SpinnerBar() {
  static const vx::Mesh mesh = m::BevelBox({8.f, 0.5f, 0.5f}, 0.06f);
  return mesh;
}

const vx::Mesh& FinishArch() {
  static const vx::Mesh mesh = [] {
    vx::Mesh r = m::Arch(12.f, 7.f, 0.6f, 0.6f, 12, vec4(0.95f, 0.3f, 0.3f, 1.f));
    // Chequered line across the road.
    constexpr float kSquare = 0.5f;
    for (int ix = 0; ix < 20; ++ix)
      for (int iz = 0; iz < 3; ++iz) {
        const bool dark = (ix + iz) % 2 == 0;
        const vec4 c = dark ? vec4(0.1f, 0.1f, 0.1f, 1.f) : vec4(0.97f, 0.97f, 0.97f, 1.f);
        r.Append(m::Plane(kSquare, kSquare, c),
                 At({-5.f + kSquare * (static_cast<float>(ix) + 0.5f), 0.02f,
                     kSquare * (static_cast<float>(iz) - 1.f)}));
      }
    return r;
  }();
  return mesh;
}
#define VEXA_MATERIAL(Name, ...)              \
  const vx::Material& Name() {                \
    static const vx::Material mat = Make(__VA_ARGS__); \
    return mat;                               \
  }

VEXA_MATERIAL(Plain, vec4(1.f))
VEXA_MATERIAL(Crate, vec4(0.8f, 0.56f, 0.3f, 1.f))
VEXA_MATERIAL(PurpleCrate, vec4(0.62f, 0.28f, 0.9f, 1.f), vec3(0.12f, 0.03f, 0.2f))
VEXA_MATERIAL(BinNormal, vec4(0.32f, 0.62f, 0.48f, 1.f))
VEXA_MATERIAL(HitFlash, vec4(1.f, 1.f, 1.f, 1.f), vec3(0.7f, 0.7f, 0.7f))
VEXA_MATERIAL(Wood, vec4(0.62f, 0.41f, 0.22f, 1.f))
VEXA_MATERIAL(WoodDark, vec4(0.45f, 0.28f, 0.15f, 1.f))
VEXA_MATERIAL(WoodLight, vec4(0.78f, 0.57f, 0.32f, 1.f))
VEXA_MATERIAL(GateBlue, vec4(0.2f, 0.52f, 1.f, 0.72f), vec3(0.05f, 0.12f, 0.25f))
VEXA_MATERIAL(GateRed, vec4(1.f, 0.26f, 0.26f, 0.72f), vec3(0.25f, 0.05f, 0.05f))
VEXA_MATERIAL(Metal, vec4(0.62f, 0.64f, 0.68f, 1.f))
VEXA_MATERIAL(TrapRed, vec4(0.9f, 0.2f, 0.16f, 1.f))

#undef VEXA_MATERIAL

}  // namespace vexa::assets::look
