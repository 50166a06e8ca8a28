#pragma once
// The real game drawn offscreen through the real collectors, as `vexa --screenshot` draws it,
// with pixel helpers. Tests skip when EGL surfaceless is missing (or the renderer is not built).
// VEXA_RENDER_DUMP=<folder> saves every frame drawn, to look at what a test saw.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/GameApp.h"
#include "assets/look/Look.h"
#include "game/GameManager.h"
#include "platform/render/collect/SceneCollector.h"
#include "platform/render/collect/UiCollector.h"
#include "platform/render/scene/RenderList.h"
#include "progression/LevelManager.h"

namespace vexa::testing {

// The offscreen GL context, kept apart: the GL renderer and the scene's renderer components
// share a name, so no file may see both.
class OffscreenTarget {
 public:
  // Null with a reason when there is no offscreen rendering here.
  static std::unique_ptr<OffscreenTarget> Create(int width, int height, std::string* why);
  virtual ~OffscreenTarget() = default;
  virtual bool Draw(const vx::RenderList& list, std::vector<uint8_t>& rgba) = 0;
  virtual bool Save(const std::string& png) = 0;
};

struct Rgb {
  int r = 0, g = 0, b = 0;
  int Diff(Rgb o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};

class RenderFixture : public ::testing::Test {
 protected:
  static constexpr int kW = 540, kH = 960;

  static void SetUpTestSuite() { target_ = OffscreenTarget::Create(kW, kH, &why_); }
  static void TearDownTestSuite() { target_.reset(); }

  void SetUp() override {
    if (!target_) GTEST_SKIP() << "no offscreen rendering: " << why_;
    GameOptions o;
    o.seed = 7;
    o.screen = {static_cast<float>(kW), static_cast<float>(kH)};
    app_.emplace(o);
  }

  GameApp& app() { return *app_; }
  GameManager& game() { return app_->game(); }
  vx::Scene& scene() { return app_->scene(); }

  void StartLevel(int level) {
    game().levelManager->SetCurrentGameLevel(level);
    game().ResetScene();
    app().Frame();
  }

  // Collects and draws the current scene; keeps the pixels and the list it drew.
  const vx::RenderList& Draw() {
    list_.Clear();
    list_.lighting = assets::look::Lighting();
    world_.Collect(scene(), list_);
    screens_.Collect(scene(), list_);
    EXPECT_TRUE(target_->Draw(list_, pixels_));
    if (const char* dir = std::getenv("VEXA_RENDER_DUMP")) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      const std::string name = std::string(info->test_suite_name()) + "." + info->name() + "-" +
                               std::to_string(frames_++) + ".png";
      std::filesystem::create_directories(dir);
      target_->Save((std::filesystem::path(dir) / name).string());
    }
    return list_;
  }

  // Draws a list of the test's own (the last Draw()'s, changed) into `rgba`.
  void DrawList(const vx::RenderList& list, std::vector<uint8_t>& rgba) {
    EXPECT_TRUE(target_->Draw(list, rgba));
  }

  // Pixel at x, y counted from the bottom-left, like the pointer and the projection.
  Rgb At(int x, int y) const {
    x = std::clamp(x, 0, kW - 1);
    y = std::clamp(y, 0, kH - 1);
    const uint8_t* p = &pixels_[(static_cast<std::size_t>(kH - 1 - y) * kW + static_cast<std::size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  // Where the last drawn frame's camera puts a world point; nullopt when off screen or behind.
  std::optional<glm::ivec2> Project(const vx::Vec3& world) const {
    const glm::vec3 p = vx::ProjectToPixel(list_.camera, kW, kH, world);
    if (p.z < -1.f || p.z > 1.f || p.x < 0.f || p.y < 0.f || p.x >= kW || p.y >= kH) return std::nullopt;
    return glm::ivec2(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  const vx::RenderList& list() const { return list_; }

 private:
  static inline std::unique_ptr<OffscreenTarget> target_;
  static inline std::string why_;
  std::optional<GameApp> app_;
  vx::SceneCollector world_;
  vx::UiCollector screens_;
  vx::RenderList list_;
  std::vector<uint8_t> pixels_;
  int frames_ = 0;
};

}  // namespace vexa::testing
