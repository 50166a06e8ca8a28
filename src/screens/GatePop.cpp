#include "screens/GatePop.h"

#include <algorithm>

#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "platform/render/components/Label3D.h"

namespace vexa {

void GatePop::Update() {
  const GameManager* gm = GameManager::Current;
  if (!label || !gm || !gm->playerManager) return;
  const PlayerManager& crowd = *gm->playerManager;
  if (crowd.lastGate.count != seen_) {
    seen_ = crowd.lastGate.count;
    age_ = 0.f;
    label->text = crowd.lastGate.text;
    color_ = crowd.lastGate.color;
  } else {
    age_ += scene().time().deltaTime;
  }
  if (!Popping() || gm->status == GameStatus::Waiting) {
    age_ = kSeconds;
    label->text.clear();
    return;
  }
  const float t = age_ / kSeconds;
  // Swells quickly past its size, settles, and fades over the last third.
  const float swell = t < 0.2f ? 0.6f + 2.5f * t : 1.1f - 0.1f * std::min(1.f, (t - 0.2f) * 2.f);
  const float fade = t < 0.66f ? 1.f : std::max(0.f, (1.f - t) / 0.34f);
  label->size = size * swell;
  label->color = vx::Vec4(vx::Vec3(color_), fade);
  label->outline.w = 0.95f * fade;
  // Over the crowd, but kept in from the road's edges so the words are never cut.
  vx::Vec3 at = crowd.playersCenterPoint + offset + vx::Vec3(0.f, rise * t, 0.f);
  at.x = std::clamp(at.x, -maxX, maxX);
  transform().SetPosition(at);
}

}  // namespace vexa
