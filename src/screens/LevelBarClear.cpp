/*
 * Dims the level bar by scaling the alpha of its slider and rim while the projected finish sign
 * overlaps either of them. FinishSign finds the bar through the current GameManager each frame and
 * passes it the overlap result. Outside a run the sign stops reporting, so the bar restores
 * itself.
 */
#include "screens/LevelBarClear.h"

#include "game/GameManager.h"
#include "platform/core/SceneCamera.h"
#include "platform/ui/Canvas.h"
#include "screens/PanelManager.h"

namespace vexa {

namespace {
bool Overlap(const vx::CanvasRect& a, const vx::CanvasRect& b) {
  // A zero-width rect overlaps nothing, and neither do rects that merely share an edge.
  return a.w > 0.f && b.w > 0.f && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
}  // namespace

LevelBarClear* LevelBarClear::Current() {
  const GameManager* gm = GameManager::Current;
  const vx::Slider* bar = gm && gm->panelManager ? gm->panelManager->levelSlider : nullptr;
  return bar ? bar->gameObject().GetComponent<LevelBarClear>() : nullptr;
}

void LevelBarClear::Start() {
  // SetFaint scales these stored colours, not the live ones, so repeated switches never compound:
  // alpha 0.5 drops to 0.1 and returns to 0.5.
  if (slider) back_ = slider->backColor, fill_ = slider->fillColor;
  if (rim) rimColor_ = rim->color;
}

bool LevelBarClear::Covers(const vx::CanvasRect& r) const {
  return (slider && Overlap(r, slider->rect())) || (rim && Overlap(r, rim->rect()));
}

void LevelBarClear::SetFaint(bool on) {
  if (on == faint_) return;
  faint_ = on;
  const float a = on ? kFaint : 1.f;
  if (slider) {
    slider->backColor = vx::Vec4(vx::Vec3(back_), back_.w * a);
    slider->fillColor = vx::Vec4(vx::Vec3(fill_), fill_.w * a);
  }
  if (rim) rim->color = vx::Vec4(vx::Vec3(rimColor_), rimColor_.w * a);
}

void LevelBarClear::Update() {
  const GameManager* gm = GameManager::Current;
  if (!gm || gm->status != GameStatus::Playing) SetFaint(false);
}

vx::CanvasRect FinishSign::ScreenRect() const {
  const vx::SceneCamera* cam = scene().mainCamera();
  if (!cam) return {};
  const vx::Vec3 c = transform().position();
  const vx::Vec2 screen = scene().screenSize();
  const auto project = cam->ProjectorFor(screen);
  // Inverted bounds, so the first projected corner replaces both.
  vx::Vec2 lo(1e9f), hi(-1e9f);
  for (float dx : {-kHalfWidth, kHalfWidth})
    for (float dy : {-kHalfHeight, kHalfHeight}) {
      const vx::Vec3 p = project(c + vx::Vec3(dx, dy, 0.f));
      // One corner at or behind the camera plane voids the whole rect.
      if (p.z <= 0.f) return {};
      const vx::Vec2 q = vx::Canvas::ScreenToCanvas({p.x, p.y}, screen);
      lo = glm::min(lo, q);
      hi = glm::max(hi, q);
    }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void FinishSign::Update() {
  const GameManager* gm = GameManager::Current;
  LevelBarClear* bar = LevelBarClear::Current();
  if (!bar || !gm || gm->status != GameStatus::Playing) return;
  bar->SetFaint(bar->Covers(ScreenRect()));
}

void FinishSign::OnDisable() {
  // A disabled sign no longer updates, so without this the bar could stay faint mid-run.
  if (LevelBarClear* bar = LevelBarClear::Current()) bar->SetFaint(false);
}

}  // namespace vexa
