#pragma once
// Low-poly, flat-shaded triangle meshes built in code.
#include <cstdint>
#include <vector>

#include "platform/render/scene/RenderMath.h"

namespace vx {

struct Mesh {
  // Flat shading: every triangle owns its three vertices, so normals are per face.
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec4> colors;  // per vertex, multiplied with the material colour
  std::vector<uint32_t> indices;

  size_t TriangleCount() const { return indices.size() / 3; }
  size_t VertexCount() const { return positions.size(); }
  bool Empty() const { return indices.empty(); }

  // Bumped by anything that changes the data so the GPU copy is refreshed.
  uint32_t version = 0;

  // A simpler look drawn instead while the thing stands under `belowPixels` tall on screen; the
  // far mesh may have a farther one of its own. Not owned: it must live as long as this one.
  struct Lod {
    const Mesh* mesh = nullptr;
    float belowPixels = 0.f;
  };
  Lod farther;
  // Drawn instead where all of the thing lies beyond the fog's end, where every face comes out
  // in the fog's colour and only its outline shows: a mesh with the same outline and nothing
  // inside it (windows on a wall, things in front of it that never rise above the horizon).
  // Not owned, like `farther`.
  const Mesh* fogged = nullptr;

  // Adds one flat triangle (counter-clockwise seen from the outside in this left-handed world
  // means clockwise from the front; AddTriangle takes care of the normal from the winding).
  void AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec4& color);
  // a-b-c-d around the quad, same winding as AddTriangle.
  void AddQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
               const glm::vec4& color);
  // Appends another mesh moved by `transform`.
  void Append(const Mesh& other, const glm::mat4& transform = glm::mat4(1.f));
  // Sets every vertex colour.
  void Paint(const glm::vec4& color);

  glm::vec3 BoundsMin() const;
  glm::vec3 BoundsMax() const;
};

// Builders. All meshes are centred on the origin unless stated, y up, white unless a colour
// is given (tint them with the material or the instance).
namespace meshes {

constexpr glm::vec4 kWhite{1.f, 1.f, 1.f, 1.f};

Mesh Box(const glm::vec3& size = {1, 1, 1}, const glm::vec4& color = kWhite);
// Box with its edges cut at `bevel` (absolute units, clamped to half the smallest side).
Mesh BevelBox(const glm::vec3& size, float bevel, const glm::vec4& color = kWhite);
// Along y, from -height/2 to +height/2.
Mesh Cylinder(float radius, float height, int segments = 10, const glm::vec4& color = kWhite);
// Base at y = 0, tip at y = height.
Mesh Cone(float radius, float height, int segments = 10, const glm::vec4& color = kWhite);
// subdivisions 0 = 20 faces, 1 = 80 faces.
Mesh Icosphere(float radius, int subdivisions = 1, const glm::vec4& color = kWhite);
// Ring lying in the xz plane around the y axis.
Mesh Torus(float majorRadius, float minorRadius, int majorSegments = 16, int minorSegments = 6,
           const glm::vec4& color = kWhite);
// Flat ring (annulus) in the xz plane facing +y.
Mesh Ring(float innerRadius, float outerRadius, int segments = 24, const glm::vec4& color = kWhite);
// Horizontal rectangle at y = 0 facing +y, width along x, depth along z.
Mesh Plane(float width, float depth, const glm::vec4& color = kWhite);
// An arch in the xy plane standing on y = 0: two posts joined by a half-circle.
// `width` is the outer width, `height` the top of the arch, `thickness` the band, `depth` along z.
Mesh Arch(float width, float height, float thickness, float depth, int segments = 12,
          const glm::vec4& color = kWhite);

}  // namespace meshes
}  // namespace vx
