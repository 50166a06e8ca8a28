#include "screens/Tutorial.h"

#include <algorithm>

#include "game/GameManager.h"
#include "progression/LevelManager.h"
#include "screens/PanelManager.h"
#include "screens/TutorialSlider.h"

namespace vexa {

namespace {
bool Offered(const vx::Button* b) { return b && b->Pressable(); }
// Canvas units the pointer keeps from the screen's edges.
constexpr float kEdgeMargin = 8.f;
}  // namespace

void Tutorial::Awake() {
  image = gameObject().GetComponent<vx::Image>();
  Reset();
}

// The frames are set after the pointer was created.
void Tutorial::Start() {
  if (image && image->picture.empty()) image->picture = sprite1;
}

void Tutorial::Reset() {
  if (image) {
    image->picture = sprite1;
    image->SetEnabled(false);
  }
  speed = 0.5f;
  timePast = 0.f;
  nextSwitchTime = 0.5f;
}

vx::Button* Tutorial::Target() const {
  const GameManager* gm = GameManager::Current;
  if (!gm || !gm->levelManager || !gm->panelManager) return nullptr;
  const LevelManager& level = *gm->levelManager;
  const PanelManager& panels = *gm->panelManager;
  // One hand at a time: the start hint's comes first, until the player has started a level.
  if (gm->playsStarted == 0 && level.CurrentGameLevel() <= 1) return nullptr;
  // A pointer at a button that cannot be pressed would teach the wrong thing: it waits instead.
  if (level.PowerLevel() == 1) return Offered(panels.powerButton) ? panels.powerButton : nullptr;
  if (level.FireRateLevel() == 1) return Offered(panels.firerateButton) ? panels.firerateButton : nullptr;
  return nullptr;
}

void Tutorial::Update() {
  timePast += scene().time().deltaTime;
  vx::Button* target = Target();
  if (image) {
    image->SetEnabled(target != nullptr);
    if (target) {
      // The finger presses on the price, wherever the layout put the button; the whole hand
      // stays on the screen, moving up the button if it would hang off the bottom edge.
      const vx::CanvasRect r = target->rect();
      const vx::CanvasRect home = image->parentRect();  // off the canvas origin on a taller screen
      const vx::Vec2 size = image->sizeDelta, pivot = image->pivot;
      vx::Vec2 tip = vx::Vec2(r.x + r.w * 0.5f - home.x, r.y - home.y) + tipOffset;
      tip.x = std::clamp(tip.x, size.x * pivot.x + kEdgeMargin, home.w - size.x * (1.f - pivot.x) - kEdgeMargin);
      tip.y = std::clamp(tip.y, size.y * pivot.y + kEdgeMargin, home.h - size.y * (1.f - pivot.y) - kEdgeMargin);
      image->anchorMin = image->anchorMax = vx::Vec2(0.f);
      image->anchoredPosition = tip;
    }
  }
  // The start hint is the way forward: the tutorial never takes it away.
  if (PanelManager* panels = GameManager::Current ? GameManager::Current->panelManager : nullptr) {
    if (panels->continueButton && !panels->continueButton->activeSelf()) panels->continueButton->SetActive(true);
    // Its sweeping hand steps aside while the pointer shows, so the screen never has two.
    auto* slider = panels->continueButton ? panels->continueButton->gameObject().GetComponent<TutorialSlider>() : nullptr;
    if (slider && slider->hand) slider->hand->SetActive(target == nullptr);
  }
  if (timePast >= nextSwitchTime) {
    if (image) image->picture = image->picture.find(sprite1) != std::string::npos ? sprite2 : sprite1;
    nextSwitchTime += speed;
  }
}

}  // namespace vexa
