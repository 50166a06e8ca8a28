// Fixed steps, time scale, the per-frame cap and the frame length seen inside steps.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/CoreTestSupport.h"
#include "platform/core/Scene.h"

namespace {

using vx::Scene;

struct StepCase {
  float timeScale;
  double fps;
  int frames;
  long long steps;
  double gameSeconds;
};

class FixedSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(FixedSteps, CountFollowsScaledTime) {
  const StepCase c = GetParam();
  Scene scene;
  scene.time().timeScale = c.timeScale;
  for (int i = 0; i < c.frames; ++i) scene.Frame(1.0 / c.fps);
  EXPECT_EQ(scene.time().fixedStepCount, c.steps);
  EXPECT_NEAR(scene.time().fixedTime, c.steps * 0.02, 1e-5);
  EXPECT_NEAR(scene.time().time, c.gameSeconds, 1e-4);
  EXPECT_NEAR(scene.time().realtimeSinceStartup, c.frames / c.fps, 1e-9);
  EXPECT_EQ(scene.time().frameCount, c.frames);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, FixedSteps,
    ::testing::Values(
        // The game's own setting: 1.2 at 60 frames a second is one step per frame, 1.2 game s per real s.
        StepCase{1.2f, 60, 60, 60, 1.2}, StepCase{1.2f, 60, 600, 600, 12.0},  //
        StepCase{1.0f, 60, 60, 50, 1.0}, StepCase{1.0f, 50, 50, 50, 1.0},     //
        StepCase{2.0f, 60, 60, 100, 2.0}, StepCase{0.5f, 60, 60, 25, 0.5},    //
        StepCase{1.0f, 10, 10, 50, 1.0}, StepCase{1.2f, 30, 30, 60, 1.2},     //
        // One 1 s hitch advances at most 0.3333 game seconds: 16 steps, the rest carried over.
        StepCase{1.0f, 1, 1, 16, 0.3333}, StepCase{1.0f, 1, 3, 49, 0.9999}, StepCase{0.0f, 60, 60, 0, 0.0}));

TEST(Time, FrameLengthInsideAndOutsideSteps) {
  vxtest::Journal j;
  Scene scene;
  scene.time().timeScale = 1.2f;
  auto& p = vxtest::MakeProbe(scene, j, "p");
  float inStep = -1.f, inUpdate = -1.f;
  bool flagInStep = false, flagInUpdate = true;
  p.onFixedUpdate = [&] {
    inStep = scene.time().deltaTime;
    flagInStep = scene.time().inFixedStep;
  };
  p.onUpdate = [&] {
    inUpdate = scene.time().deltaTime;
    flagInUpdate = scene.time().inFixedStep;
  };
  scene.Frame(0.05);
  EXPECT_FLOAT_EQ(inStep, 0.02f);
  EXPECT_FLOAT_EQ(inUpdate, 0.06f);
  EXPECT_TRUE(flagInStep);
  EXPECT_FALSE(flagInUpdate);
  EXPECT_FLOAT_EQ(scene.time().unscaledDeltaTime, 0.05f);
}

// Steps per frame for `frames` frames of 1/60 s.
std::vector<long long> StepsPerFrame(Scene& scene, int frames) {
  std::vector<long long> steps;
  for (int i = 0; i < frames; ++i) {
    const long long before = scene.time().fixedStepCount;
    scene.Frame(1.0 / 60.0);
    steps.push_back(scene.time().fixedStepCount - before);
  }
  return steps;
}

// At a time scale of 1 a step falls on five frames of six; after a restart of the steps they fall
// as in a new scene, whatever frames came before, and a restart inside a step keeps that step.
TEST(Time, RestartedStepsFallOnTheFramesOfANewScene) {
  Scene fresh;
  fresh.time().timeScale = 1.f;
  const std::vector<long long> expected = StepsPerFrame(fresh, 12);
  ASSERT_EQ(expected, (std::vector<long long>{0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}));
  for (int before = 1; before <= 5; ++before) {
    SCOPED_TRACE(before);
    Scene used;
    used.time().timeScale = 1.f;
    StepsPerFrame(used, before);
    used.RestartFixedSteps();
    EXPECT_EQ(StepsPerFrame(used, 12), expected);
  }
  vxtest::Journal j;  // outlives the scene, whose probe writes to it to the end
  Scene inStep;
  inStep.time().timeScale = 1.f;
  StepsPerFrame(inStep, 3);
  auto& p = vxtest::MakeProbe(inStep, j, "p");
  bool once = true;
  p.onFixedUpdate = [&] {
    if (once) inStep.RestartFixedSteps();
    once = false;
  };
  EXPECT_EQ(StepsPerFrame(inStep, 1), std::vector<long long>{1});
  EXPECT_EQ(StepsPerFrame(inStep, 12), expected);
}

TEST(Time, RunForStopsWhenTimeIsFrozen) {
  Scene scene;
  scene.RunFor(1.0);
  EXPECT_NEAR(scene.time().time, 1.0, 1e-4);
  scene.time().timeScale = 0.f;
  scene.RunFor(1.0);  // game time cannot advance: must return rather than spin
  EXPECT_NEAR(scene.time().time, 1.0, 1e-4);
}

}  // namespace
