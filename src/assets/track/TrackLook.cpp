#include "assets/track/TrackLook.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace vexa::assets::look {

namespace {

using glm::vec3;
using glm::vec4;
namespace m = vx::meshes;

glm::mat4 At(const vec3& p) { return glm::translate(glm::mat4(1.f), p); }
glm::mat4 AtZ(const vec3& p, float rollDegrees) {
  return glm::rotate(At(p), glm::radians(rollDegrees), vec3(0.f, 0.f, 1.f));
}

constexpr vec4 kAsphalt{0.34f, 0.36f, 0.43f, 1.f};
constexpr vec4 kAsphaltWorn{0.37f, 0.39f, 0.46f, 1.f};
constexpr vec4 kMarking{0.97f, 0.97f, 0.94f, 1.f};
constexpr vec4 kKerb{0.52f, 0.53f, 0.58f, 1.f};
constexpr vec4 kKerbTop{0.7f, 0.7f, 0.74f, 1.f};
constexpr vec4 kPavement{0.6f, 0.57f, 0.56f, 1.f};
constexpr vec4 kPavementSeam{0.5f, 0.47f, 0.47f, 1.f};
// Metal parts carry their own colours: the shared metal material is white.
constexpr vec4 kSteel{0.66f, 0.69f, 0.74f, 1.f};
constexpr vec4 kHazardYellow{1.f, 0.8f, 0.1f, 1.f};
constexpr vec4 kHazardDark{0.16f, 0.16f, 0.2f, 1.f};
constexpr vec4 kGrass{0.4f, 0.71f, 0.33f, 1.f};
constexpr vec4 kGlass{0.55f, 0.78f, 0.97f, 1.f};
constexpr float kKerbWidth = 0.45f, kKerbHeight = 0.22f;

vx::Material Make(vec4 base, vec3 emissive = vec3(0.f)) { return vx::Material(base, emissive); }

// A post of yellow and dark bands, standing on y = 0 (bands along y).
vx::Mesh HazardPost(vec3 size, float band) {
  vx::Mesh r;
  int n = 0;
  for (float y = 0.f; y < size.y - 1e-3f; y += band, ++n) {
    const float h = std::min(band, size.y - y);
    r.Append(m::Box({size.x, h, size.z}, n % 2 ? kHazardDark : kHazardYellow), At({0.f, y + h / 2.f, 0.f}));
  }
  return r;
}

}  // namespace

namespace {

// The street beside the road, on one side: kerb, pavement with its seams, then the front lawns
// out under the buildings. `side` is +1 for the +x side; x0 is the road's edge there.
void AddRoadside(vx::Mesh& r, float x0, float side) {
  auto at = [&](float dx, float y, float z) { return At({x0 + side * dx, y, z}); };
  r.Append(m::Box({kKerbWidth, kKerbHeight, 10.f}, kKerb), at(kKerbWidth / 2.f, kKerbHeight / 2.f, 5.f));
  // The kerb's road-side edge catches the light: a thin bright strip along its top.
  r.Append(m::Box({0.08f, 0.02f, 10.f}, kKerbTop), at(0.04f, kKerbHeight + 0.01f, 5.f));
  constexpr float kWalk = 4.6f;
  const float walkMid = kKerbWidth + kWalk / 2.f;
  r.Append(m::Box({kWalk, kKerbHeight - 0.02f, 10.f}, kPavement), at(walkMid, (kKerbHeight - 0.02f) / 2.f, 5.f));
  for (float z = 0.f; z < 10.f; z += 2.5f)
    r.Append(m::Plane(kWalk, 0.07f, kPavementSeam), at(walkMid, kKerbHeight - 0.015f, z + 0.035f));
  r.Append(m::Plane(0.07f, 10.f, kPavementSeam), at(walkMid, kKerbHeight - 0.015f, 5.f));
  // Lawns reach in under the buildings so no gap shows at their feet.
  constexpr float kLawn = 8.f;
  r.Append(m::Plane(kLawn, 10.f, kGrass), at(kKerbWidth + kWalk + kLawn / 2.f, 0.01f, 5.f));
}

}  // namespace

const vx::Mesh& RoadTile() {
  static const vx::Mesh mesh = [] {
    vx::Mesh r;
    // Asphalt with a faint lighter lane in each half, worn in by traffic: strips side by side
    // rather than lanes laid over the asphalt, so each pixel of the road is drawn once.
    constexpr float kWorn = 2.6f;
    float x = -10.f;
    for (float lane : {-7.5f, -2.5f}) {
      const float from = lane - kWorn / 2.f;
      r.Append(m::Plane(from - x, 10.f, kAsphalt), At({(x + from) / 2.f, 0.f, 5.f}));
      r.Append(m::Plane(kWorn, 10.f, kAsphaltWorn), At({lane, 0.f, 5.f}));
      x = lane + kWorn / 2.f;
    }
    r.Append(m::Plane(-x, 10.f, kAsphalt), At({x / 2.f, 0.f, 5.f}));
    // Centre dashes and solid edge lines.
    for (float z : {1.f, 6.f}) r.Append(m::Plane(0.24f, 3.f, kMarking), At({-5.f, 0.01f, z + 1.5f}));
    for (float x : {-9.55f, -0.45f}) r.Append(m::Plane(0.2f, 10.f, kMarking), At({x, 0.01f, 5.f}));
    AddRoadside(r, 0.f, 1.f);
    AddRoadside(r, -10.f, -1.f);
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

namespace {

// The triangles of `part` (moved by `at`) that `keep` keeps, given a face's normal and a corner.
template <typename Keep>
void AppendWhere(vx::Mesh& to, const vx::Mesh& part, const glm::mat4& at, Keep keep) {
  vx::Mesh moved;
  moved.Append(part, at);
  for (std::size_t t = 0; t + 2 < moved.indices.size(); t += 3) {
    const uint32_t first = moved.indices[t];
    if (!keep(moved.normals[first], moved.positions[first])) continue;
    for (std::size_t k = 0; k < 3; ++k) {
      const uint32_t i = moved.indices[t + k];
      to.indices.push_back(static_cast<uint32_t>(to.positions.size()));
      to.positions.push_back(moved.positions[i]);
      to.normals.push_back(moved.normals[i]);
      to.colors.push_back(moved.colors[i]);
    }
  }
}

// The triangles of `part` (moved by `at`) that face `outward`; the rest are hidden or edge-on.
void AppendFacing(vx::Mesh& to, const vx::Mesh& part, const glm::mat4& at, const vec3& outward) {
  AppendWhere(to, part, at, [&](const vec3& n, const vec3&) { return glm::dot(n, outward) >= 0.99f; });
}

// The triangles of `part` (moved by `at`, on a street face at +x) that the camera can ever see
// from the road at its height: none facing into the wall, and of the faces across y only those
// on the camera's side of their plane (windows are many, small and seen edge-on).
void AppendSeen(vx::Mesh& to, const vx::Mesh& part, const glm::mat4& at) {
  AppendWhere(to, part, at, [](const vec3& n, const vec3& p) {
    return !(n.x < -0.99f || (n.y > 0.99f && p.y >= kCameraHeight) || (n.y < -0.99f && p.y <= kCameraHeight));
  });
}

// One building along z from z0, w long (a one-unit alley follows it), its street face at x = +5.
// `outline` gets what can rise above the horizon: the block, its parapet and what is on the roof.
void AddBuilding(vx::Mesh& r, vx::Mesh& outline, int n, float z0, float w, float h) {
  constexpr float kDepth = 10.f, kFront = kDepth / 2.f, kBase = -1.f;
  const std::array<vec4, 8> walls{vec4(0.98f, 0.74f, 0.5f, 1.f), vec4(0.55f, 0.78f, 0.96f, 1.f),
                                  vec4(0.98f, 0.58f, 0.56f, 1.f), vec4(0.76f, 0.88f, 0.62f, 1.f),
                                  vec4(1.f, 0.87f, 0.45f, 1.f),   vec4(0.82f, 0.7f, 0.95f, 1.f),
                                  vec4(0.95f, 0.95f, 0.9f, 1.f),  vec4(0.56f, 0.86f, 0.84f, 1.f)};
  const std::array<vec4, 5> awnings{vec4(0.92f, 0.25f, 0.28f, 1.f), vec4(0.2f, 0.6f, 0.9f, 1.f),
                                    vec4(0.25f, 0.72f, 0.4f, 1.f), vec4(1.f, 0.6f, 0.15f, 1.f),
                                    vec4(0.6f, 0.35f, 0.85f, 1.f)};
  const vec4 wall = walls[static_cast<std::size_t>(n * 3) % walls.size()];
  const vec4 trim = glm::mix(wall, vec4(1.f), 0.55f);
  const vec4 dark = glm::mix(wall, vec4(0.f, 0.f, 0.f, 1.f), 0.25f);
  const vec4 awning = awnings[static_cast<std::size_t>(n) % awnings.size()];
  const float body = w - 1.f, zc = z0 + w / 2.f;
  auto both = [&](const vx::Mesh& part, const glm::mat4& at) {
    r.Append(part, at);
    outline.Append(part, at);
  };
  both(m::Box({kDepth, h - kBase, body}, wall), At({0.f, (h + kBase) / 2.f, zc}));
  // A parapet round the roof, and something on most roofs.
  both(m::Box({kDepth + 0.3f, 0.6f, body + 0.3f}, trim), At({0.f, h + 0.3f, zc}));
  both(m::Box({kDepth - 0.6f, 0.1f, body - 0.6f}, dark), At({0.f, h + 0.62f, zc}));
  if (n % 3 == 0)
    both(m::Cylinder(1.1f, 2.f, 8, vec4(0.62f, 0.5f, 0.42f, 1.f)), At({-1.5f, h + 1.6f, zc}));
  else if (n % 3 == 1)
    both(m::Box({2.f, 1.f, 1.6f}, vec4(0.85f, 0.86f, 0.88f, 1.f)), At({0.5f, h + 1.1f, zc - body * 0.2f}));
  // The shop floor: a darker band with a door, a shop window and a striped awning.
  r.Append(m::Box({0.25f, 3.2f - kBase, body}, dark), At({kFront + 0.12f, (3.2f + kBase) / 2.f, zc}));
  r.Append(m::Box({0.12f, 2.2f, 1.3f}, vec4(0.35f, 0.22f, 0.14f, 1.f)), At({kFront + 0.3f, 1.1f, z0 + 1.4f}));
  if (body > 4.f)
    r.Append(m::Box({0.1f, 1.6f, body - 4.f}, kGlass), At({kFront + 0.3f, 1.5f, zc + 0.9f}));
  // Of the awning's slats only the tops and fronts show, and the outer ends of the first and
  // last: the rest faces the wall, the pavement (the camera stays above) or the next slat.
  for (float s = 0.f; s + 0.1f < body; s += 1.f) {
    const vec4 c = static_cast<int>(s) % 2 == 0 ? awning : vec4(0.98f, 0.98f, 0.96f, 1.f);
    glm::mat4 t = glm::rotate(At({kFront + 0.8f, 3.f, z0 + s + 0.5f}), glm::radians(-20.f), vec3(0.f, 0.f, 1.f));
    const vx::Mesh slat = m::Box({1.4f, 0.08f, std::min(1.f, body - s)}, c);
    for (const vec3& face : {vec3(0.f, 1.f, 0.f), vec3(1.f, 0.f, 0.f)}) AppendFacing(r, slat, t, glm::mat3(t) * face);
    if (s == 0.f) AppendFacing(r, slat, t, vec3(0.f, 0.f, -1.f));
    if (s + 1.1f >= body) AppendFacing(r, slat, t, vec3(0.f, 0.f, 1.f));
  }
  // Windows with light frames, floor by floor. Seen far down the street, the end columns can
  // peek past the building's corner against the sky (the others lie against its wall), so they
  // belong to the outline too.
  std::vector<float> columns;
  for (float wz = z0 + 1.2f; wz + 1.3f < z0 + body; wz += 2.4f) columns.push_back(wz);
  for (float wy = 4.f; wy + 1.8f < h; wy += 3.f)
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const float wz = columns[c];
      const bool end = c == 0 || c + 1 == columns.size();
      for (const auto& [part, at] :
           {std::pair{m::Box({0.08f, 1.7f, 1.4f}, trim), At({kFront + 0.02f, wy + 0.7f, wz + 0.6f})},
            std::pair{m::Box({0.1f, 1.4f, 1.1f}, kGlass), At({kFront + 0.04f, wy + 0.7f, wz + 0.6f})}}) {
        AppendSeen(r, part, at);
        if (end) AppendSeen(outline, part, at);
      }
    }
}

// A round low-poly tree on the lawn, its foot below ground (rows stand a little off the road).
void AddTree(vx::Mesh& r, float x, float z, int n) {
  r.Append(m::Cylinder(0.22f, 2.6f, 6, vec4(0.5f, 0.33f, 0.2f, 1.f)), At({x, 0.f, z}));
  const vec4 leaves = n % 2 ? vec4(0.3f, 0.7f, 0.32f, 1.f) : vec4(0.42f, 0.78f, 0.3f, 1.f);
  r.Append(m::Icosphere(1.35f, 0, leaves), At({x, 2.6f, z}));
  r.Append(m::Icosphere(0.9f, 0, glm::mix(leaves, vec4(1.f), 0.15f)), At({x - 0.3f, 3.5f, z + 0.2f}));
}

// A street lamp on the outer edge of the pavement, its arm over the kerb.
void AddLamp(vx::Mesh& r, float x, float z) {
  const vec4 pole{0.3f, 0.33f, 0.4f, 1.f};
  r.Append(m::Cylinder(0.09f, 5.5f, 6, pole), At({x, 2.f, z}));
  r.Append(m::Box({1.3f, 0.1f, 0.1f}, pole), At({x + 0.6f, 4.7f, z}));
  r.Append(m::Box({0.5f, 0.14f, 0.3f}, vec4(1.f, 0.95f, 0.7f, 1.f)), At({x + 1.2f, 4.6f, z}));
}

}  // namespace

namespace {

// A street of buildings in pieces along z, each piece holding the buildings that start in its
// stretch and the trees and lamps there, with its outline linked as the look beyond the fog.
struct Street {
  std::vector<vx::Mesh> looks, outlines;
  Street(std::size_t pieces, float from, float length)
      : looks(pieces), outlines(pieces), from_(from), length_(length) {}
  std::size_t PieceAt(float z) const {
    const auto k = static_cast<long>(std::floor((z - from_) / length_ * static_cast<float>(looks.size())));
    return static_cast<std::size_t>(std::clamp<long>(k, 0, static_cast<long>(looks.size()) - 1));
  }
  // Call once every piece is complete: the links point into the vectors, which never grow.
  void Link() {
    for (std::size_t k = 0; k < looks.size(); ++k) looks[k].fogged = &outlines[k];
  }

 private:
  float from_, length_;
};

// `look(n)` gives the n-th building's look number, width and height.
template <typename Look>
void BuildStreet(Street& s, float from, float length, Look look) {
  float z = from;
  for (int n = 0; z < from + length - 4.f; ++n) {
    const auto [id, width, height] = look(n);
    const float w = std::min(width, from + length - z);
    const std::size_t k = s.PieceAt(z);
    AddBuilding(s.looks[k], s.outlines[k], id, z, w, height);
    z += w;
  }
  // The street side: trees on the lawns, lamps along the pavement. The row's x = +5 is its
  // street face; the pavement's outer edge lies about 5 further toward the road. Both stay
  // under the horizon, so no outline needs them.
  int n = 0;
  for (float tz = from + 3.f; tz < from + length; tz += 9.f, ++n)
    AddTree(s.looks[s.PieceAt(tz)], 7.7f, tz, n);
  for (float lz = from + 7.5f; lz < from + length; lz += 18.f) AddLamp(s.looks[s.PieceAt(lz)], 10.4f, lz);
  s.Link();
}

struct BuildingLook {
  int id;
  float width, height;
};

const Street& Row() {
  static const Street street = [] {
    // A fixed pattern, not the shared generator: the look must not shift the level's draws.
    constexpr std::array<float, 7> widths{12.f, 9.f, 14.f, 10.f, 11.f, 8.f, 13.f};
    constexpr std::array<float, 8> heights{14.f, 22.f, 10.f, 18.f, 26.f, 12.f, 16.f, 20.f};
    constexpr float kLength = 173.5f;
    Street s(kBuildingRowPieces, -kLength / 2.f, kLength);
    BuildStreet(s, -kLength / 2.f, kLength, [&](int n) {
      const auto i = static_cast<std::size_t>(n);
      return BuildingLook{n, widths[i % widths.size()], heights[(i * 3) % heights.size()]};
    });
    return s;
  }();
  return street;
}

const Street& Start() {
  static const Street street = [] {
    constexpr std::array<float, 6> widths{10.f, 13.f, 9.f, 12.f, 8.f, 11.f};
    constexpr std::array<float, 6> heights{16.f, 11.f, 20.f, 13.f, 24.f, 15.f};
    constexpr float kLength = 60.f;
    Street s(kStartBuildingPieces, -kLength / 2.f, kLength);
    BuildStreet(s, -kLength / 2.f, kLength, [&](int n) {
      const auto i = static_cast<std::size_t>(n);
      return BuildingLook{n + 5, widths[i % widths.size()], heights[i % heights.size()]};
    });
    return s;
  }();
  return street;
}

template <std::size_t K>
const vx::Mesh& RowPiece() {
  return Row().looks[K];
}
template <std::size_t K>
const vx::Mesh& StartPiece() {
  return Start().looks[K];
}
template <std::size_t... K>
constexpr std::array<MeshMaker, sizeof...(K)> RowMakers(std::index_sequence<K...>) {
  return {&RowPiece<K>...};
}
template <std::size_t... K>
constexpr std::array<MeshMaker, sizeof...(K)> StartMakers(std::index_sequence<K...>) {
  return {&StartPiece<K>...};
}

}  // namespace

const std::array<MeshMaker, kBuildingRowPieces>& BuildingRowPieces() {
  static constexpr auto makers = RowMakers(std::make_index_sequence<kBuildingRowPieces>());
  return makers;
}

const std::array<MeshMaker, kStartBuildingPieces>& StartBuildingPieces() {
  static constexpr auto makers = StartMakers(std::make_index_sequence<kStartBuildingPieces>());
  return makers;
}

namespace {

// A crate's panels and braces: `facingOnly` keeps just their outer faces, which is all that
// shows once their sides are under a pixel.
void CrateDetails(vx::Mesh& r, bool facingOnly) {
  const vec4 panel(1.f, 1.f, 1.f, 1.f), brace(0.66f, 0.66f, 0.66f, 1.f);
  for (float s : {-1.f, 1.f}) {
    const std::pair<vx::Mesh, glm::mat4> parts[] = {
        {m::Box({0.78f, 0.78f, 0.02f}, panel), At({0.f, 0.f, s * 0.495f})},
        {m::Box({0.02f, 0.78f, 0.78f}, panel), At({s * 0.495f, 0.f, 0.f})},
        {m::Box({0.78f, 0.02f, 0.78f}, panel), At({0.f, s * 0.495f, 0.f})},
        {m::Box({0.98f, 0.15f, 0.03f}, brace), AtZ({0.f, 0.f, s * 0.5f}, 45.f)},
        {m::Box({0.03f, 0.15f, 0.98f}, brace), glm::rotate(At({s * 0.5f, 0.f, 0.f}), glm::radians(45.f), vec3(1.f, 0.f, 0.f))},
    };
    const vec3 outward[] = {{0.f, 0.f, s}, {s, 0.f, 0.f}, {0.f, s, 0.f}, {0.f, 0.f, s}, {s, 0.f, 0.f}};
    for (std::size_t k = 0; k < std::size(parts); ++k) {
      if (facingOnly) AppendFacing(r, parts[k].first, parts[k].second, outward[k]);
      else r.Append(parts[k].first, parts[k].second);
    }
  }
}

}  // namespace

const vx::Mesh& Box() {
  // Farther looks: the panels flattened to their faces (a third of the triangles), then a plain
  // box in the faces' average shade once the frame is about a pixel wide.
  static const vx::Mesh far = m::Box({1.f, 1.f, 1.f}, vec4(0.88f, 0.88f, 0.88f, 1.f));
  static const vx::Mesh middle = [] {
    vx::Mesh r = m::BevelBox({0.98f, 0.98f, 0.98f}, 0.07f, vec4(0.78f, 0.78f, 0.78f, 1.f));
    CrateDetails(r, true);
    r.farther = {&far, 14.f};
    return r;
  }();
  static const vx::Mesh mesh = [] {
    // A crate: a lighter panel on each side inside a darker frame, with a brace across the
    // front and back. White and greys only: the material gives the wood or purple colour.
    vx::Mesh r = m::BevelBox({0.98f, 0.98f, 0.98f}, 0.07f, vec4(0.78f, 0.78f, 0.78f, 1.f));
    CrateDetails(r, false);
    r.farther = {&middle, 64.f};
    return r;
  }();
  return mesh;
}

const vx::Mesh& Bin() {
  static const vx::Mesh mesh = [] {
    vx::Mesh r;
    r.Append(m::Cylinder(0.8f, 1.9f, 12), At({0.f, 0.95f, 0.f}));
    // Ribs, a rolled rim and a lid with a handle.
    for (float y : {0.45f, 1.4f}) r.Append(m::Cylinder(0.84f, 0.1f, 12, vec4(0.82f, 0.82f, 0.82f, 1.f)), At({0.f, y, 0.f}));
    r.Append(m::Cylinder(0.88f, 0.16f, 12, vec4(0.7f, 0.7f, 0.7f, 1.f)), At({0.f, 1.95f, 0.f}));
    r.Append(m::Cylinder(0.82f, 0.1f, 12, vec4(0.9f, 0.9f, 0.9f, 1.f)), At({0.f, 2.07f, 0.f}));
    for (float x : {-0.87f, 0.87f}) r.Append(m::Box({0.1f, 0.3f, 0.4f}, vec4(0.6f, 0.6f, 0.6f, 1.f)), At({x, 1.65f, 0.f}));
    return r;
  }();
  return mesh;
}

const vx::Mesh& BinCage() {
  static const vx::Mesh mesh = [] {
    // Bars round the runner who stands on the lid, under a domed cap.
    vx::Mesh r;
    constexpr int kBars = 10;
    constexpr float kRadius = 0.74f, kBottom = 2.1f, kTop = 4.2f;
    for (int i = 0; i < kBars; ++i) {
      const float a = glm::two_pi<float>() * (static_cast<float>(i) + 0.5f) / static_cast<float>(kBars);
      r.Append(m::Cylinder(0.045f, kTop - kBottom, 5), At({kRadius * std::cos(a), (kTop + kBottom) / 2.f, kRadius * std::sin(a)}));
    }
    for (float y : {kBottom + 0.05f, kTop}) r.Append(m::Torus(kRadius, 0.06f, 14, 4), At({0.f, y, 0.f}));

    return r;
  }();
  return mesh;
}

const vx::Mesh& BlockBody() {
  static const vx::Mesh mesh = [] {
    // Boards stacked between two posts, a little uneven, in three tones of the wood colour.
    vx::Mesh r;
    const std::array<vec4, 3> tones{vec4(1.f), vec4(0.86f, 0.86f, 0.86f, 1.f), vec4(0.93f, 0.93f, 0.93f, 1.f)};
    for (int i = 0; i < 3; ++i) {
      const float y = -0.37f + 0.33f * static_cast<float>(i);
      r.Append(m::BevelBox({1.8f, 0.28f, 0.3f}, 0.04f, tones[static_cast<std::size_t>(i)]),
               AtZ({0.03f * static_cast<float>(i % 2 ? 1 : -1), y, 0.f}, i == 1 ? 2.f : -1.5f));
    }
    for (float x : {-0.82f, 0.82f})
      r.Append(m::Box({0.16f, 1.12f, 0.36f}, vec4(0.72f, 0.72f, 0.72f, 1.f)), At({x, -0.1f, 0.02f}));
    return r;
  }();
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
    r.Append(m::Cylinder(0.15f, 3.4f, 8, kSteel), At({0.f, 1.7f, 0.f}));
    r.Append(m::Cylinder(0.26f, 0.2f, 8, kHazardDark), At({0.f, 0.1f, 0.f}));
    r.Append(m::Icosphere(0.22f, 0, vec4(0.95f, 0.95f, 0.97f, 1.f)), At({0.f, 3.45f, 0.f}));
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
    r.Append(m::Box({9.f, 0.12f, 0.4f}, kSteel), At({0.f, 0.06f, 0.f}));
    for (float x : {-4.6f, 4.6f}) r.Append(HazardPost({0.4f, 0.7f, 0.7f}, 0.175f), At({x, 0.f, 0.f}));
    return r;
  }();
  return mesh;
}

const vx::Mesh& PendulumFrame() {
  static const vx::Mesh mesh = [] {
    vx::Mesh r;
    for (float x : {-5.f, 5.f}) r.Append(HazardPost({0.4f, 8.f, 0.4f}, 0.8f), At({x, 0.f, 0.f}));
    r.Append(m::Box({10.4f, 0.4f, 0.4f}, kSteel), At({0.f, 8.f, 0.f}));
    return r;
  }();
  return mesh;
}
const vx::Mesh& PendulumPivot() {
  static const vx::Mesh mesh = m::Icosphere(0.35f, 0, kHazardDark);
  return mesh;
}
const vx::Mesh& PendulumArm() {
  static const vx::Mesh mesh = [] {
    vx::Mesh r;
    r.Append(m::Box({0.15f, 6.4f, 0.15f}, kSteel), At({0.f, -3.2f, 0.f}));
    return r;
  }();
  return mesh;
}
const vx::Mesh& PendulumHead() {
  static const vx::Mesh mesh = m::BevelBox({1.6f, 1.6f, 1.6f}, 0.12f);
  return mesh;
}

const vx::Mesh& SpinnerHub() {
  static const vx::Mesh mesh = [] {
    vx::Mesh r = HazardPost({0.9f, 1.2f, 0.9f}, 0.3f);
    r.Append(m::Cylinder(0.62f, 0.12f, 10, kHazardDark), At({0.f, 0.06f, 0.f}));
    // HazardPost stands on 0; the hub is centred on its origin.
    vx::Mesh centred;
    centred.Append(r, At({0.f, -0.6f, 0.f}));
    return centred;
  }();
  return mesh;
}
const vx::Mesh& SpinnerBar() {
  static const vx::Mesh mesh = [] {
    vx::Mesh r = m::BevelBox({8.f, 0.5f, 0.5f}, 0.06f);
    // Light ends so the sweep of the bar shows.
    for (float x : {-3.7f, 3.7f}) r.Append(m::BevelBox({0.62f, 0.56f, 0.56f}, 0.06f, vec4(1.f, 0.85f, 0.8f, 1.f)), At({x, 0.f, 0.f}));
    return r;
  }();
  return mesh;
}

const vx::Mesh& FinishArch() {
  static const vx::Mesh mesh = [] {
    vx::Mesh r = m::Arch(12.f, 7.f, 0.6f, 0.6f, 12, vec4(0.95f, 0.3f, 0.3f, 1.f));
    // A sign board across the top, in front of the arch, for the "FINISH" words.
    r.Append(m::BevelBox({6.9f, 1.75f, 0.16f}, 0.06f, vec4(0.75f, 0.15f, 0.18f, 1.f)), At({0.f, 6.05f, -0.38f}));
    r.Append(m::Box({6.5f, 1.4f, 0.1f}, vec4(0.98f, 0.98f, 0.96f, 1.f)), At({0.f, 6.05f, -0.48f}));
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
VEXA_MATERIAL(Crate, vec4(0.84f, 0.55f, 0.27f, 1.f))
VEXA_MATERIAL(PurpleCrate, vec4(0.55f, 0.27f, 0.98f, 1.f), vec3(0.07f, 0.02f, 0.16f))
VEXA_MATERIAL(BinNormal, vec4(0.24f, 0.66f, 0.5f, 1.f))
VEXA_MATERIAL(CageBars, vec4(1.f, 0.8f, 0.25f, 1.f), vec3(0.12f, 0.08f, 0.f))
VEXA_MATERIAL(HitFlash, vec4(1.f, 1.f, 1.f, 1.f), vec3(0.7f, 0.7f, 0.7f))
VEXA_MATERIAL(Wood, vec4(0.62f, 0.41f, 0.22f, 1.f))
VEXA_MATERIAL(WoodDark, vec4(0.45f, 0.28f, 0.15f, 1.f))
VEXA_MATERIAL(WoodLight, vec4(0.78f, 0.57f, 0.32f, 1.f))
VEXA_MATERIAL(GateBlue, vec4(0.2f, 0.52f, 1.f, 0.72f), vec3(0.05f, 0.12f, 0.25f))
VEXA_MATERIAL(GateRed, vec4(1.f, 0.26f, 0.26f, 0.72f), vec3(0.25f, 0.05f, 0.05f))
VEXA_MATERIAL(Metal, vec4(1.f))
VEXA_MATERIAL(TrapRed, vec4(0.9f, 0.2f, 0.16f, 1.f))

#undef VEXA_MATERIAL

}  // namespace vexa::assets::look
