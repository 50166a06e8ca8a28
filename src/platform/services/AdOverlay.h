#pragma once
// What the local ad network puts on the screen: a full-screen ad card with a countdown and a
// close button that appears when it ends, and a banner strip along the bottom edge. It lives on
// the host's canvas, above everything else, and pumps the network once a frame.
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/text/Localization.h"
#include "platform/ui/Widget.h"

namespace vx {

class AdNetwork;

class AdOverlay : public Behaviour {
 public:
  // The banner strip's height on the 1080 x 1920 canvas.
  static constexpr float kBannerHeight = 150.f;
  // Object names, for automation and tests.
  static constexpr const char* kCloseButton = "AdCloseButton";

  // Builds the overlay as the last child of `canvasRoot`, so it is drawn and hit on top. Its words
  // are the "ad." entries of `texts`, which must outlive it.
  static AdOverlay& Build(Scene& scene, GameObject& canvasRoot, AdNetwork& network, const Localization& texts);

  // Stretched panels that leave the strip's place free from the start, whether or not a banner
  // shows yet, so nothing on them moves when one arrives.
  void KeepClear(Widget& w);
  // While this object is shown, the banner strip is not (a screen that needs the whole height).
  void HideBannerOver(GameObject& o) { hideOver_.push_back(&o); }

  AdNetwork* network = nullptr;
  const Localization* texts = nullptr;
  Panel* overlay = nullptr;
  Label* title = nullptr;
  Label* countdown = nullptr;
  Button* closeButton = nullptr;
  Panel* banner = nullptr;

  void Update() override;

 private:
  void Sync();
  std::vector<GameObject*> hideOver_;
};

}  // namespace vx
