/*
 * Holds the editing operations of a triangle mesh and the builders for basic shapes. Builders pass
 * corners and a rough outward direction to Tri or Quad, which fix the winding and end in
 * AddTriangle, where the flat normal is worked out and the vertices stored. Positions, normals and
 * colours run in parallel, one entry per vertex, and indices refer to them. Each edit raises
 * version, so a change to the arrays made elsewhere should do the same.
 */
#include "platform/render/scene/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace vx {

// Each triangle gets three vertices of its own, which gives flat shading with hard edges. The
// normal follows the order of a, b, c; a triangle without area gets an upward normal instead of a
// division by zero.
void Mesh::AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec4& color) {
  glm::vec3 n = glm::cross(b - a, c - a);
  float len = glm::length(n);
  n = len > 0.f ? n / len : glm::vec3(0, 1, 0);
  const auto base = static_cast<uint32_t>(positions.size());
  for (const glm::vec3* p : {&a, &b, &c}) {
    positions.push_back(*p);
    normals.push_back(n);
    colors.push_back(color);
  }
  indices.insert(indices.end(), {base, base + 1, base + 2});
  ++version;
}

// Corners must go round the outline in order, since the quad is split along the a to c diagonal.
void Mesh::AddQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                   const glm::vec4& color) {
  AddTriangle(a, b, c, color);
  AddTriangle(a, c, d, color);
}

void Mesh::Append(const Mesh& other, const glm::mat4& transform) {
  // Taken before any vertex is added, so the other mesh's indices can be offset past the existing
  // ones.
  const auto base = static_cast<uint32_t>(positions.size());
  // The inverse transpose keeps normals perpendicular under uneven scaling: stretching x by 2
  // turns the direction (1, 1, 0) into (0.5, 1, 0) before it is normalised. The transform must be
  // invertible.
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(transform)));
  // A mirroring transform flips the winding; keep faces pointing out.
  const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.f;
  for (size_t i = 0; i < other.positions.size(); ++i) {
    positions.push_back(glm::vec3(transform * glm::vec4(other.positions[i], 1.f)));
    normals.push_back(glm::normalize(nm * other.normals[i]));
    colors.push_back(other.colors[i]);
  }
  for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
    uint32_t a = other.indices[i], b = other.indices[i + 1], c = other.indices[i + 2];
    if (mirrored) std::swap(b, c);
    indices.insert(indices.end(), {base + a, base + b, base + c});
  }
  ++version;
}

// Replaces the colour of the vertices present now; triangles added later bring their own.
void Mesh::Paint(const glm::vec4& color) {
  std::fill(colors.begin(), colors.end(), color);
  ++version;
}

glm::vec3 Mesh::BoundsMin() const {
  glm::vec3 m(0.f);
  if (positions.empty()) return m;
  // Starting from a real vertex keeps the origin out of the bounds when the mesh lies away from
  // it. An empty mesh reports zero.
  m = positions[0];
  for (const auto& p : positions) m = glm::min(m, p);
  return m;
}

glm::vec3 Mesh::BoundsMax() const {
  glm::vec3 m(0.f);
  if (positions.empty()) return m;
  m = positions[0];
  for (const auto& p : positions) m = glm::max(m, p);
  return m;
}

namespace meshes {
namespace {

constexpr float kPi = 3.14159265358979f;

// Builders state which way a face should point; the winding follows from that.
void Tri(Mesh& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec3& outward, const glm::vec4& col) {
  // Only the sign of the dot product counts, so outward needs neither unit length nor precision,
  // but it must not lie in the triangle's plane. For (0,0,0), (1,0,0), (0,0,1) the cross product
  // points down, so an upward outward swaps b and c.
  if (glm::dot(glm::cross(b - a, c - a), outward) < 0.f) std::swap(b, c);
  m.AddTriangle(a, b, c, col);
}

void Quad(Mesh& m, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
          const glm::vec3& outward, const glm::vec4& col) {
  Tri(m, a, b, c, outward, col);
  Tri(m, a, c, d, outward, col);
}

// Angle 0 lies on +x and a quarter turn on +z.
glm::vec3 OnCircle(float angle, float radius, float y) {
  return {radius * std::cos(angle), y, radius * std::sin(angle)};
}

}  // namespace

Mesh Box(const glm::vec3& size, const glm::vec4& color) { return BevelBox(size, 0.f, color); }

Mesh BevelBox(const glm::vec3& size, float bevel, const glm::vec4& color) {
  Mesh m;
  const glm::vec3 h = size * 0.5f;
  // Staying just under half the shortest side keeps every face from shrinking to nothing: a size
  // of (2, 1, 2) caps the bevel at 0.4995.
  const float b = std::clamp(bevel, 0.f, std::min({h.x, h.y, h.z}) * 0.999f);
  // Corner point of the face on `axis` at the corner with signs s.
  auto P = [&](int axis, const glm::ivec3& s) {
    glm::vec3 p;
    // Full extent along the face's own axis, pulled in by the bevel on the other two. For size 2
    // and bevel 0.1, the x face has a corner at (1, 0.9, 0.9), and the y face has (0.9, 1, 0.9) at
    // the same box corner.
    for (int i = 0; i < 3; ++i) p[i] = static_cast<float>(s[i]) * (i == axis ? h[i] : h[i] - b);
    return p;
  };
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    for (int sign : {-1, 1}) {
      std::array<glm::vec3, 4> q;
      // Walks round the face; any other order would make the quad cross itself.
      const int cyc[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (int k = 0; k < 4; ++k) {
        glm::ivec3 s(0);
        s[axis] = sign;
        s[u] = cyc[k][0];
        s[v] = cyc[k][1];
        q[k] = P(axis, s);
      }
      glm::vec3 n(0.f);
      n[axis] = static_cast<float>(sign);
      Quad(m, q[0], q[1], q[2], q[3], n, color);
    }
  }
  // Without a bevel the six faces already meet, and the strips and corners would have no area.
  if (b <= 0.f) return m;
  // Edge strips between neighbouring faces, then the corner triangles.
  for (int a = 0; a < 3; ++a) {
    const int c = (a + 1) % 3, e = (a + 2) % 3;  // faces c and e meet along axis a
    for (int sc : {-1, 1}) {
      for (int se : {-1, 1}) {
        // The two ends of one box edge, differing only in sign along axis a. The strip joins face
        // c's points to face e's at both ends.
        glm::ivec3 lo(0), hi(0);
        lo[c] = hi[c] = sc;
        lo[e] = hi[e] = se;
        lo[a] = -1;
        hi[a] = 1;
        glm::vec3 n(0.f);
        n[c] = static_cast<float>(sc);
        n[e] = static_cast<float>(se);
        Quad(m, P(c, lo), P(c, hi), P(e, hi), P(e, lo), n, color);
      }
    }
  }
  for (int sx : {-1, 1})
    for (int sy : {-1, 1})
      for (int sz : {-1, 1}) {
        const glm::ivec3 s(sx, sy, sz);
        // The three faces each leave one point at this corner, and the triangle between them
        // closes the gap.
        Tri(m, P(0, s), P(1, s), P(2, s), glm::vec3(s), color);
      }
  return m;
}

// Centred on the origin, with height along y. Each segment adds a side quad and one triangle for
// each cap, and fewer than 3 segments are raised to 3.
Mesh Cylinder(float radius, float height, int segments, const glm::vec4& color) {
  Mesh m;
  segments = std::max(segments, 3);
  const float y0 = -height * 0.5f, y1 = height * 0.5f;
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2.f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    const float a1 = 2.f * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    // The direction at the middle of the segment, which is where its flat side faces.
    const glm::vec3 out = OnCircle(0.5f * (a0 + a1), 1.f, 0.f);
    Quad(m, OnCircle(a0, radius, y0), OnCircle(a1, radius, y0), OnCircle(a1, radius, y1), OnCircle(a0, radius, y1), out, color);
    Tri(m, {0, y1, 0}, OnCircle(a0, radius, y1), OnCircle(a1, radius, y1), {0, 1, 0}, color);
    Tri(m, {0, y0, 0}, OnCircle(a0, radius, y0), OnCircle(a1, radius, y0), {0, -1, 0}, color);
  }
  return m;
}

// Unlike the cylinder, this stands on y = 0 with the tip at the given height.
Mesh Cone(float radius, float height, int segments, const glm::vec4& color) {
  Mesh m;
  segments = std::max(segments, 3);
  const glm::vec3 tip(0, height, 0);
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2.f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    const float a1 = 2.f * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    // The upward part matches the slope: radius 1 and height 2 give (1, 0.5) outward and up,
    // perpendicular to the slant (-1, 2). The lower limit avoids dividing by a zero height.
    const glm::vec3 out = OnCircle(0.5f * (a0 + a1), 1.f, 0.f) + glm::vec3(0, radius / std::max(height, 1e-4f), 0);
    Tri(m, OnCircle(a0, radius, 0), OnCircle(a1, radius, 0), tip, out, color);
    Tri(m, {0, 0, 0}, OnCircle(a0, radius, 0), OnCircle(a1, radius, 0), {0, -1, 0}, color);
  }
  return m;
}

// Starts from the 12 corners and 20 faces of an icosahedron and refines on the unit sphere; the
// radius is applied only at the end.
Mesh Icosphere(float radius, int subdivisions, const glm::vec4& color) {
  const float t = (1.f + std::sqrt(5.f)) * 0.5f;
  std::vector<glm::vec3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                              {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  for (auto& p : v) p = glm::normalize(p);
  std::vector<glm::ivec3> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                               {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                               {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                               {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  // Each pass turns one triangle into four, so the cap of 4 passes limits the mesh to 20 * 256 =
  // 5120 triangles.
  for (int s = 0; s < std::clamp(subdivisions, 0, 4); ++s) {
    std::map<std::pair<int, int>, int> mid;
    auto midpoint = [&](int a, int b) {
      // Ordering the pair lets both triangles on an edge find the same midpoint. The first pass
      // therefore adds 30 points, one per edge, not 60.
      auto key = std::minmax(a, b);
      auto it = mid.find(key);
      if (it != mid.end()) return it->second;
      // Normalising pushes the midpoint out from the flat edge onto the sphere.
      v.push_back(glm::normalize(v[a] + v[b]));
      const int idx = static_cast<int>(v.size()) - 1;
      mid[key] = idx;
      return idx;
    };
    std::vector<glm::ivec3> next;
    for (const auto& tri : f) {
      const int a = midpoint(tri.x, tri.y), b = midpoint(tri.y, tri.z), c = midpoint(tri.z, tri.x);
      next.insert(next.end(), {{tri.x, a, c}, {tri.y, b, a}, {tri.z, c, b}, {a, b, c}});
    }
    f = std::move(next);
  }
  Mesh m;
  for (const auto& tri : f) {
    const glm::vec3 a = v[tri.x] * radius, b = v[tri.y] * radius, c = v[tri.z] * radius;
    // The sphere is centred on the origin, so the sum of the corners points outward.
    Tri(m, a, b, c, a + b + c, color);
  }
  return m;
}

// The ring lies flat around the y axis: i steps round the ring and j round the tube. Index i + 1
// may equal the segment count, where sine and cosine come back to the start and close the surface.
Mesh Torus(float majorRadius, float minorRadius, int majorSegments, int minorSegments, const glm::vec4& color) {
  Mesh m;
  majorSegments = std::max(majorSegments, 3);
  minorSegments = std::max(minorSegments, 3);
  auto point = [&](int i, int j) {
    const float a = 2.f * kPi * static_cast<float>(i) / static_cast<float>(majorSegments);
    const float b = 2.f * kPi * static_cast<float>(j) / static_cast<float>(minorSegments);
    const float r = majorRadius + minorRadius * std::cos(b);
    return glm::vec3(r * std::cos(a), minorRadius * std::sin(b), r * std::sin(a));
  };
  for (int i = 0; i < majorSegments; ++i) {
    for (int j = 0; j < minorSegments; ++j) {
      const glm::vec3 p0 = point(i, j), p1 = point(i + 1, j), p2 = point(i + 1, j + 1), p3 = point(i, j + 1);
      const glm::vec3 c = (p0 + p1 + p2 + p3) * 0.25f;
      // The nearest point on the circle through the middle of the tube; the step from there to the
      // face centre points outward. With radii 2 and 0.5, a face centred near (2, 0.5, 0) gives
      // about (0, 0.5, 0).
      const glm::vec3 axis = glm::normalize(glm::vec3(c.x, 0, c.z)) * majorRadius;
      Quad(m, p0, p1, p2, p3, c - axis, color);
    }
  }
  return m;
}

// A flat band at y = 0 with faces pointing up only.
Mesh Ring(float innerRadius, float outerRadius, int segments, const glm::vec4& color) {
  Mesh m;
  segments = std::max(segments, 3);
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2.f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    const float a1 = 2.f * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    Quad(m, OnCircle(a0, innerRadius, 0), OnCircle(a0, outerRadius, 0), OnCircle(a1, outerRadius, 0), OnCircle(a1, innerRadius, 0),
         {0, 1, 0}, color);
  }
  return m;
}

Mesh Plane(float width, float depth, const glm::vec4& color) {
  Mesh m;
  const float x = width * 0.5f, z = depth * 0.5f;
  Quad(m, {-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}, {0, 1, 0}, color);
  return m;
}

// Stands on y = 0, centred in x and z, as two straight legs joined by a half circle.
Mesh Arch(float width, float height, float thickness, float depth, int segments, const glm::vec4& color) {
  Mesh m;
  segments = std::max(segments, 2);
  const float R = width * 0.5f;
  // However large the thickness, an opening with a radius of at least 0.01 remains.
  const float r = std::max(R - thickness, 0.01f);
  // Height at which the legs end and the half circle begins: width 4 and height 5 give R = 2 and
  // spring = 3, so the top is at 5. A height below R leaves no legs.
  const float spring = std::max(height - R, 0.f);
  // Outer and inner outlines in the xy plane, walked from the left foot to the right foot.
  std::vector<glm::vec2> outer, inner;
  outer.push_back({-R, 0});
  inner.push_back({-r, 0});
  // Both outlines receive a point at every step, so equal indices face each other across the
  // thickness. The first and last arc points sit above the feet, which makes the end pieces the
  // legs.
  for (int i = 0; i <= segments; ++i) {
    const float a = kPi - kPi * static_cast<float>(i) / static_cast<float>(segments);
    outer.push_back({R * std::cos(a), spring + R * std::sin(a)});
    inner.push_back({r * std::cos(a), spring + r * std::sin(a)});
  }
  outer.push_back({R, 0});
  inner.push_back({r, 0});
  const float zf = -depth * 0.5f, zb = depth * 0.5f;
  auto at = [](glm::vec2 p, float z) { return glm::vec3(p, z); };
  for (size_t i = 0; i + 1 < outer.size(); ++i) {
    const glm::vec2 o0 = outer[i], o1 = outer[i + 1], i0 = inner[i], i1 = inner[i + 1];
    Quad(m, at(o0, zf), at(o1, zf), at(i1, zf), at(i0, zf), {0, 0, -1}, color);
    Quad(m, at(o0, zb), at(o1, zb), at(i1, zb), at(i0, zb), {0, 0, 1}, color);
    // Points from the inner outline to the outer one. It settles the sign of both perpendiculars:
    // the outer surface faces along it and the inner surface against it, into the opening.
    const glm::vec2 away = 0.5f * (o0 + o1) - 0.5f * (i0 + i1);
    const glm::vec2 e = o1 - o0;
    glm::vec2 n(e.y, -e.x);
    if (glm::dot(n, away) < 0.f) n = -n;
    Quad(m, at(o0, zf), at(o1, zf), at(o1, zb), at(o0, zb), glm::vec3(n, 0), color);
    const glm::vec2 ei = i1 - i0;
    glm::vec2 ni(ei.y, -ei.x);
    if (glm::dot(ni, away) > 0.f) ni = -ni;
    Quad(m, at(i0, zf), at(i1, zf), at(i1, zb), at(i0, zb), glm::vec3(ni, 0), color);
  }
  // Closes the undersides of the two feet, which the walk along the outlines leaves open.
  for (float sx : {-1.f, 1.f}) {
    Quad(m, {sx * R, 0, zf}, {sx * r, 0, zf}, {sx * r, 0, zb}, {sx * R, 0, zb}, {0, -1, 0}, color);
  }
  return m;
}

}  // namespace meshes
}  // namespace vx
