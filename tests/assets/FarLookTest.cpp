// What the renderer or the scenery leaves out must leave the picture as it was: a real level,
// drawn as the game draws it and again with each shortcut's full version, gives the same pixels.
#include "RenderFixture.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>

#include "assets/track/TrackLook.h"
#include "platform/render/components/Renderer.h"

namespace vexa::testing {
namespace {

class FarLook : public RenderFixture {
 protected:
  // `list` with every mesh's look for beyond the fog taken away.
  vx::RenderList WithoutFoggedLooks(vx::RenderList full) {
    for (vx::MeshInstance& in : full.instances) {
      if (!in.mesh || !in.mesh->fogged) continue;
      auto [it, added] = copies_.try_emplace(in.mesh, nullptr);
      if (added) {
        it->second = &kept_.emplace_back(*in.mesh);
        it->second->fogged = nullptr;
      }
      in.mesh = it->second;
    }
    return full;
  }
  // `list` with the street past the road laid as the whole ground used to be: from behind the
  // camera, under every tile.
  vx::RenderList WithTheStreetUnderTheRoad(vx::RenderList full) {
    const vx::GameObject* street = scene().Find("StreetAhead");
    const auto* mr = street ? street->GetComponent<vx::MeshRenderer>() : nullptr;
    EXPECT_NE(mr, nullptr);
    if (!mr) return full;
    const vx::Mesh* mesh = mr->Drawn();
    std::erase_if(full.instances, [&](const vx::MeshInstance& in) { return in.mesh == mesh; });
    const glm::mat4 world = glm::scale(
        glm::translate(glm::mat4(1.f), {0.f, street->transform().position().y, full.camera.position.z - 60.f}),
        {1.f, 1.f, 700.f});
    full.instances.insert(full.instances.begin(), {mesh, mr->material, world, glm::vec4(1.f), false});
    return full;
  }
  // Instances with a look for beyond the fog lying wholly past its end.
  int WhollyFogged() const {
    int n = 0;
    const vx::Lighting& L = list().lighting;
    for (const vx::MeshInstance& in : list().instances) {
      if (!in.mesh || !in.mesh->fogged) continue;
      const glm::vec3 lo = in.mesh->BoundsMin(), hi = in.mesh->BoundsMax();
      glm::vec3 wlo(1e9f), whi(-1e9f);
      for (int c = 0; c < 8; ++c) {
        const glm::vec3 p(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z);
        const glm::vec3 w = glm::vec3(in.world * glm::vec4(p, 1.f));
        wlo = glm::min(wlo, w);
        whi = glm::max(whi, w);
      }
      const glm::vec3 cam = list().camera.position;
      n += glm::length(glm::max(glm::max(wlo - cam, cam - whi), 0.f)) > L.fogEnd;
    }
    return n;
  }
  // Where the level's last road tile ends.
  float RoadEnd() {
    float end = 0.f;
    for (const vx::Transform* segment : scene().Find("Stacks")->transform().children())
      for (const vx::Transform* tile : segment->children())
        if (const auto* mr = tile->gameObject().GetComponent<vx::MeshRenderer>(); mr && mr->makeMesh == &assets::look::RoadTile)
          end = std::max(end, tile->position().z + assets::look::kRoadTileLength);
    return end;
  }
  // Pixels whose colour differs by more than `tolerance` in a channel.
  static int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance = 0) {
    EXPECT_EQ(a.size(), b.size());
    int n = 0;
    for (std::size_t k = 0; k + 2 < std::min(a.size(), b.size()); k += 4) {
      bool differs = false;
      for (std::size_t c = 0; c < 3; ++c) differs |= std::abs(a[k + c] - b[k + c]) > tolerance;
      n += differs;
    }
    return n;
  }

 private:
  std::unordered_map<const vx::Mesh*, vx::Mesh*> copies_;
  std::deque<vx::Mesh> kept_;
};

TEST_F(FarLook, ShortcutsLeaveRealLevelsLookingTheSame) {
  // Level 22 (traps, the most rows) and a bonus level in play, then the play area moved on down
  // the road, so the rows stand at different distances, then with the road's end and the street
  // past it in view, and last just past that end, its segments all switched off.
  for (const int level : {22, 3}) {
    game().levelManager->SetHealthLevel(20);
    StartLevel(level);
    game().Play();
    const float end = RoadEnd();
    ASSERT_GT(end, 100.f);
    const vx::Transform& cam = scene().mainCamera()->transform();
    for (const float z : {0.f, 0.f, 90.f, 170.f, end - 130.f, end - 40.f, end + 0.5f}) {
      // Only forward: segments once passed stay switched off.
      if (z > end + 1.f || (z > 0.f && z <= game().gameZPosition)) continue;
      if (z > 0.f) game().gameZPosition = z;
      for (int i = 0; i < (z > 0.f ? 1 : 60); ++i) app().Frame();
      Draw();
      const std::vector<uint8_t> drawn = pixels();
      std::vector<uint8_t> full;
      if (level == 22 && z < end - 200.f) {
        ASSERT_GT(WhollyFogged(), 0) << "nothing lay beyond the fog at z " << cam.position().z;
        DrawList(WithoutFoggedLooks(list()), full);
        EXPECT_EQ(Differing(drawn, full), 0) << "outlines, camera at z " << cam.position().z;
      }
      // Within a level: the street past the road, stretched to another length, has its haze
      // worked out from other corners.
      DrawList(WithTheStreetUnderTheRoad(list()), full);
      EXPECT_EQ(Differing(drawn, full, 1), 0) << "street, level " << level << ", camera at z " << cam.position().z;
    }
  }
}

TEST_F(FarLook, TheStreetGoesOnWithoutAGapPastTheLevel) {
  // Far past the level's road, its segments all switched off: only the street and the wide
  // ground lie under the camera, with no seam between them where the clear colour would show.
  StartLevel(1);
  game().Play();
  game().gameZPosition = 2000.f;
  app().Frame();
  Draw();
  ASSERT_GT(list().camera.position.z, 1900.f);
  const glm::vec3 clear = list().lighting.skyHorizon * 255.f;
  const Rgb horizon{static_cast<int>(std::lround(clear.x)), static_cast<int>(std::lround(clear.y)),
                    static_cast<int>(std::lround(clear.z))};
  int seams = 0;
  // The band above the screens' buttons and below the haze, where grass meets the pavement.
  for (int y = kH * 2 / 5; y < kH * 5 / 8; ++y)
    for (int x = 0; x < kW; ++x) seams += At(x, y).Diff(horizon) < 6;
  EXPECT_EQ(seams, 0);
}

}  // namespace
}  // namespace vexa::testing
