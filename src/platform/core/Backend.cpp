/*
 * Drives the frame loop: each pass polls the backend first, so a quit request ends the run before
 * another frame starts, and NotifyQuit follows either exit.
 */
#include "platform/core/Backend.h"

#include "platform/core/Scene.h"

namespace vx {

long long RunLoop(Backend& backend, Scene& scene, long long maxFrames) {
  long long frames = 0;
  while (maxFrames <= 0 || frames < maxFrames) {
    if (!backend.PollEvents(scene)) break;
    scene.SetScreenSize(backend.screenSize());
    backend.ApplySettings(scene.appSettings());
    scene.Frame(backend.NextFrameSeconds());
    backend.Present();
    ++frames;
  }
  scene.NotifyQuit();
  return frames;
}

}  // namespace vx
