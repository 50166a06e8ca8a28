#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "platform/render/scene/Mesh.h"

namespace vx {
namespace {

// Signed volume by the divergence theorem: positive only if faces point outwards.
float SignedVolume(const Mesh& m) {
  double v = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
    v += glm::dot(a, glm::cross(b, c));
  }
  return static_cast<float>(v / 6.0);
}

// Every directed edge must be matched by the same edge walked the other way: closed and
// consistently wound. Positions are welded on a fine grid since seams are computed twice.
int UnmatchedEdges(const Mesh& m) {
  auto key = [](glm::vec3 p) {
    return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
  };
  using K = decltype(key(glm::vec3()));
  std::map<std::pair<K, K>, int> edges;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    for (int e = 0; e < 3; ++e) {
      const K a = key(m.positions[m.indices[i + e]]), b = key(m.positions[m.indices[i + (e + 1) % 3]]);
      if (a == b) continue;  // degenerate sliver
      edges[{a, b}]++;
      edges[{b, a}]--;
    }
  }
  int unmatched = 0;
  for (const auto& [k, n] : edges) unmatched += n != 0;
  return unmatched;
}

struct SolidCase {
  std::string name;
  Mesh mesh;
  float minVolume, maxVolume;
};

TEST(MeshBuilders, SolidsAreClosedWithOutwardFacesAndTheRightVolume) {
  const float kPi = 3.14159265f;
  const SolidCase cases[] = {
      {"box", meshes::Box({2, 3, 4}), 23.99f, 24.01f},
      {"bevel box", meshes::BevelBox({2, 3, 4}, 0.3f), 20.f, 23.9f},
      {"cylinder", meshes::Cylinder(1.f, 2.f, 24), 0.95f * 2 * kPi, 2 * kPi},
      {"cone", meshes::Cone(1.f, 3.f, 24), 0.95f * kPi, kPi},
      {"icosphere", meshes::Icosphere(1.f, 2), 0.95f * 4.f / 3.f * kPi, 4.f / 3.f * kPi},
      {"torus", meshes::Torus(2.f, 0.5f, 24, 12), 0.9f * 2 * kPi * kPi * 2 * 0.25f, 2 * kPi * kPi * 2 * 0.25f},
      // Posts 2 x 0.5 x 3 plus a half ring between radii 1.5 and 2, one deep.
      {"arch", meshes::Arch(4.f, 5.f, 0.5f, 1.f, 16), 0.97f * (3.f + kPi / 2 * 1.75f), 3.f + kPi / 2 * 1.75f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.mesh.Empty());
    EXPECT_EQ(c.mesh.indices.size() % 3, 0u);
    EXPECT_EQ(UnmatchedEdges(c.mesh), 0);
    const float v = SignedVolume(c.mesh);
    EXPECT_GE(v, c.minVolume);
    EXPECT_LE(v, c.maxVolume);
    // Stored normals agree with the winding (the renderer lights with them and culls by winding).
    for (size_t i = 0; i + 2 < c.mesh.indices.size(); i += 3) {
      const glm::vec3 a = c.mesh.positions[c.mesh.indices[i]], b = c.mesh.positions[c.mesh.indices[i + 1]],
                      d = c.mesh.positions[c.mesh.indices[i + 2]];
      const glm::vec3 n = c.mesh.normals[c.mesh.indices[i]];
      ASSERT_NEAR(glm::length(n), 1.f, 1e-4f);
      ASSERT_GT(glm::dot(glm::cross(b - a, d - a), n), 0.f);
    }
  }
}

TEST(MeshBuilders, FlatPiecesFaceUp) {
  for (const Mesh& m : {meshes::Plane(2, 3), meshes::Ring(0.5f, 1.f, 12)}) {
    ASSERT_FALSE(m.Empty());
    for (const auto& n : m.normals) EXPECT_NEAR(n.y, 1.f, 1e-5f);
  }
  const Mesh p = meshes::Plane(2, 3);
  EXPECT_FLOAT_EQ(p.BoundsMax().x - p.BoundsMin().x, 2.f);
  EXPECT_FLOAT_EQ(p.BoundsMax().z - p.BoundsMin().z, 3.f);
}

TEST(MeshBuilders, ArchStandsOnTheGroundAtItsHeight) {
  const Mesh a = meshes::Arch(6.f, 7.f, 0.6f, 0.5f);
  EXPECT_NEAR(a.BoundsMin().y, 0.f, 1e-5f);
  EXPECT_NEAR(a.BoundsMax().y, 7.f, 1e-4f);
  EXPECT_NEAR(a.BoundsMax().x - a.BoundsMin().x, 6.f, 1e-4f);
}

TEST(MeshAppend, MirroringKeepsFacesOutwardAndNormalsFollowRotation) {
  Mesh m;
  m.Append(meshes::Box({1, 1, 1}), glm::scale(glm::mat4(1.f), {-2.f, 1.f, 1.f}));
  EXPECT_NEAR(SignedVolume(m), 2.f, 1e-4f);
  EXPECT_EQ(UnmatchedEdges(m), 0);

  Mesh r;
  r.Append(meshes::Plane(1, 1), glm::rotate(glm::mat4(1.f), glm::radians(90.f), {1, 0, 0}));
  // Rotating +y by 90 degrees about x gives +z.
  for (const auto& n : r.normals) EXPECT_NEAR(n.z, 1.f, 1e-5f);
}

}  // namespace
}  // namespace vx
