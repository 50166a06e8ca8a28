#include "screens/Tutorial.h"

#include "game/GameManager.h"
#include "progression/LevelManager.h"
#include "screens/PanelManager.h"

namespace vexa {

namespace {
bool Offered(const vx::Button* b) { return b && b->Pressable(); }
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
      // The finger presses on the price, wherever the layout put the button.
      const vx::CanvasRect r = target->rect();
      image->anchorMin = image->anchorMax = vx::Vec2(0.f);
      image->anchoredPosition = vx::Vec2(r.x + r.w * 0.5f, r.y) + tipOffset;
    }
  }
  // The start hint is the way forward: the tutorial never takes it away.
  if (PanelManager* panels = GameManager::Current ? GameManager::Current->panelManager : nullptr)
    if (panels->continueButton && !panels->continueButton->activeSelf()) panels->continueButton->SetActive(true);
  if (timePast >= nextSwitchTime) {
    if (image) image->picture = image->picture.find(sprite1) != std::string::npos ? sprite2 : sprite1;
    nextSwitchTime += speed;
  }
}

}  // namespace vexa
