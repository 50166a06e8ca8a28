#pragma once
// What every backend (headless, desktop, offscreen, web) provides to the frame loop.
#include <memory>

#include "platform/core/AppSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/Input.h"
#include "platform/core/Math.h"

namespace vx {

class Scene;

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::shared_ptr<Clock> clock() = 0;
  // Screen size in pixels.
  virtual Vec2 screenSize() const = 0;
  // Feeds the pointer into the input state; false once the app should quit.
  virtual bool PollEvents(Scene& scene) = 0;
  // Real seconds the next frame covers (measured, or fixed on virtual clocks).
  virtual double NextFrameSeconds() = 0;
  // Shows the frame that the scene's render hook drew (nothing headless).
  virtual void Present() {}
  virtual void ApplySettings(const AppSettings&) {}
};

// Runs frames until the backend asks to stop or `maxFrames` (when > 0) have run.
long long RunLoop(Backend& backend, Scene& scene, long long maxFrames = 0);

}  // namespace vx
