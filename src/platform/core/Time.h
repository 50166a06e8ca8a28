#pragma once

namespace vx {

// Frame and step timing. Game time is scaled by timeScale; real time is not.
struct Time {
  float timeScale = 1.f;
  float fixedDeltaTime = 0.02f;     // game seconds per physics step
  float maximumDeltaTime = 0.3333f;  // most game time one frame may advance
  float deltaTime = 0.f;            // game seconds of the current frame (the step length inside a physics step)
  float unscaledDeltaTime = 0.f;    // real seconds of the current frame
  double time = 0.0;                // game seconds since start
  double fixedTime = 0.0;           // game seconds simulated by physics steps
  double realtimeSinceStartup = 0.0;
  long long frameCount = 0;
  long long fixedStepCount = 0;
  bool inFixedStep = false;
};

}  // namespace vx
