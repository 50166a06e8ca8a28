#include "screens/Music.h"

#include <algorithm>

#include "game/GameManager.h"
#include "platform/services/AdNetwork.h"
#include "screens/PauseMenu.h"
#include "screens/Settings.h"

namespace vexa {

float Music::Target() const {
  if (settings && (!settings->SoundOn() || !settings->MusicOn())) return 0.f;
  if (ads && ads->showing()) return kUnderAd;
  const GameManager* gm = GameManager::Current;
  if (pause && pause->paused()) return kSoft;
  if (gm && (gm->status == GameStatus::Win || gm->status == GameStatus::Lose)) return kSoft;
  return kLoud;
}

void Music::Update() {
  if (!audio || !track || !audio->Audible()) return;
  const float target = Target();
  if (target <= 0.f) {
    // A switch turned off is obeyed at once, not faded.
    if (gain_ > 0.f) audio->Loop(nullptr, 0.f);
    gain_ = 0.f;
    return;
  }
  const float step = kLoud / kGlideSeconds * scene().time().unscaledDeltaTime;
  const float next = gain_ < target ? std::min(target, gain_ + step) : std::max(target, gain_ - step);
  // The first frame after silence starts the loop at once, at a whisper.
  const float gain = std::max(next, 0.01f);
  if (gain == gain_) return;
  gain_ = gain;
  audio->Loop(&track(), gain_);
}

}  // namespace vexa
