#pragma once
// A memory-only game with helpers to build a chosen level and look at what the builder made.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "assets/GameApp.h"
#include "crowd/Player.h"
#include "crowd/PlayerManager.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "progression/LevelManager.h"
#include "track/GroundManager.h"
#include "track/Stack.h"

namespace vexa::testing {

// The z of every item, in order, each within a hair of the expected value.
inline void ExpectZs(const std::vector<float>& actual, const std::vector<float>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "item " << i;
}

class TrackFixture : public ::testing::Test {
 protected:
  void SetUp() override { app = std::make_unique<GameApp>(GameOptions{}); }
  void TearDown() override { app.reset(); }

  GameManager& gm() { return app->game(); }
  LevelManager& level() { return *gm().levelManager; }
  GroundManager& ground() { return *gm().groundManager; }
  PlayerManager& crowd() { return *gm().playerManager; }
  vx::Scene& scene() { return app->scene(); }
  vx::GameObject& stacks() { return *scene().Find("Stacks"); }

  void SetTuning(const char* key, int v) { gm().dataManager->SetInt(key, v); }
  void SetTuning(const char* key, float v) { gm().dataManager->SetFloat(key, v); }

  // Builds the given level afresh, the way the game does after a level ends.
  void Build(int gameLevel, std::uint64_t seed = 0) {
    if (seed) scene().random().Seed(seed);
    level().SetCurrentGameLevel(gameLevel);
    gm().ResetScene();
  }

  std::vector<vx::GameObject*> Children(vx::GameObject& parent) const {
    std::vector<vx::GameObject*> out;
    for (vx::Transform* t : parent.transform().children()) out.push_back(&t->gameObject());
    return out;
  }

  std::vector<vx::GameObject*> Segments(StackType type) {
    std::vector<vx::GameObject*> out;
    for (vx::GameObject* c : Children(stacks()))
      if (auto* s = c->GetComponent<Stack>(); s && s->type == type) out.push_back(c);
    return out;
  }
  std::vector<float> SegmentZs(StackType type) {
    std::vector<float> out;
    for (vx::GameObject* s : Segments(type)) out.push_back(s->transform().position().z);
    return out;
  }
  // Direct children of "Stacks" with this object name (gates, traps, the opening bin).
  std::vector<vx::GameObject*> Named(const char* name) {
    std::vector<vx::GameObject*> out;
    for (vx::GameObject* c : Children(stacks()))
      if (c->name == name) out.push_back(c);
    return out;
  }
  std::vector<float> NamedZs(const char* name) {
    std::vector<float> out;
    for (vx::GameObject* c : Named(name)) out.push_back(c->transform().position().z);
    return out;
  }

  // The id of the newest object: anything made later has a larger one.
  std::uint64_t LastId() const {
    std::uint64_t last = 0;
    app->scene().ForEachObject([&](const vx::GameObject& o) { last = std::max(last, o.id()); });
    return last;
  }

  // Runs the crowd: the level starts as a tap would start it.
  void StartPlaying() { gm().Play(); }

  std::unique_ptr<GameApp> app;
};

}  // namespace vexa::testing
