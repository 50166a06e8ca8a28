#pragma once
// A small strip at the top of the screen while the profile cannot be saved, so that a player on a
// full or read-only disk is told their progress is not being kept. It takes no presses.
#include "platform/core/Scene.h"

namespace vx {
class PrefStore;
class Widget;
}

namespace vexa::assets {

class SaveNotice : public vx::Behaviour {
 public:
  static constexpr const char* kTextId = "notice.save_failed";
  // One failed save may be a hiccup the retry mends; two in a row are shown.
  static constexpr int kFailuresShown = 2;

  vx::PrefStore* store = nullptr;
  vx::GameObject* strip = nullptr;
  // The full-canvas panel the strip sits in (what a banner ad keeps clear).
  vx::Widget* area = nullptr;

  void Update() override;
};

// Adds the strip, hidden, at the bottom centre (below the crowd, clear of the road ahead) as the
// last child of the canvas object, so it draws above the screens.
SaveNotice& BuildSaveNotice(vx::Scene& scene, vx::GameObject& canvas, vx::PrefStore& store);

}  // namespace vexa::assets
