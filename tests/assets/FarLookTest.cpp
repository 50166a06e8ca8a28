// What the renderer leaves out or draws simpler must leave the picture as it was: a real level,
// drawn as the game draws it and again with every shortcut's full version, gives the same pixels.
#include "RenderFixture.h"

#include <cmath>
#include <deque>
#include <unordered_map>

namespace vexa::testing {
namespace {

class FarLook : public RenderFixture {
 protected:
  // The last drawn list with every mesh's look for beyond the fog taken away.
  vx::RenderList WithoutFoggedLooks() {
    vx::RenderList full = list();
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

 private:
  std::unordered_map<const vx::Mesh*, vx::Mesh*> copies_;
  std::deque<vx::Mesh> kept_;
};

TEST_F(FarLook, BuildingsBeyondTheFogDrawnAsTheirOutlinesLookTheSame) {
  // Level 22 in play, then the camera further down the road, so the rows stand at different
  // distances (the last two in front of rows that have not jumped ahead).
  game().levelManager->SetHealthLevel(20);
  StartLevel(22);
  game().Play();
  vx::Transform& cam = scene().mainCamera()->transform();
  for (const float z : {0.f, 0.f, 90.f, 170.f}) {
    for (int i = 0; i < 60; ++i) app().Frame();
    if (z > 0.f) cam.SetPosition({0.f, cam.position().y, z});
    Draw();
    const std::vector<uint8_t> drawn = pixels();
    ASSERT_GT(WhollyFogged(), 0) << "nothing lay beyond the fog at z " << cam.position().z;
    std::vector<uint8_t> full;
    DrawList(WithoutFoggedLooks(), full);
    ASSERT_EQ(full.size(), drawn.size());
    int differing = 0;
    for (std::size_t k = 0; k < full.size(); k += 4)
      differing += full[k] != drawn[k] || full[k + 1] != drawn[k + 1] || full[k + 2] != drawn[k + 2];
    EXPECT_EQ(differing, 0) << "camera at z " << cam.position().z;
  }
}

TEST_F(FarLook, TheStreetGoesOnWithoutAGapPastTheLevel) {
  // Far past any road tile only the wide ground lies under the camera: grass beside the street,
  // never under it, with no seam between them where the clear colour would show.
  StartLevel(1);
  scene().mainCamera()->transform().SetPosition({0.f, 9.5f, 2000.f});
  vx::GameObject* ground = scene().Find("WideGround");
  ASSERT_NE(ground, nullptr);
  ground->transform().SetPosition({0.f, ground->transform().position().y, 2000.f});  // as it follows the camera
  Draw();
  const glm::vec3 clear = list().lighting.skyHorizon * 255.f;
  int seams = 0;
  // The band above the screens' buttons and below the haze, where grass meets the pavement.
  for (int y = kH * 2 / 5; y < kH * 5 / 8; ++y)
    for (int x = 0; x < kW; ++x)
      seams += At(x, y).Diff({static_cast<int>(std::lround(clear.x)), static_cast<int>(std::lround(clear.y)),
                              static_cast<int>(std::lround(clear.z))}) < 6;
  EXPECT_EQ(seams, 0);
}

}  // namespace
}  // namespace vexa::testing
