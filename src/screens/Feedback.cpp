#include "screens/Feedback.h"

#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "platform/ui/Canvas.h"
#include "progression/LevelManager.h"
#include "screens/GiftManager.h"
#include "screens/Settings.h"

namespace vexa {

namespace {
// In the order of the cues.
constexpr double kRepeatGap[kCueCount] = {0.07, 0.05, 0.06, 0.15, 0.15, 0.08, 0.06, 0.5, 0.5, 0.05, 0.5, 0.09, 0.08, 0.2};
// Buzz lengths in milliseconds: the good news short, the bad long.
constexpr int kTick = 25, kBadGate = 60, kGift = 40, kLoss = 250;
}  // namespace

double Feedback::RepeatGap(Cue cue) { return kRepeatGap[static_cast<int>(cue)]; }

void Feedback::Play(Cue cue, float gain) {
  const int i = static_cast<int>(cue);
  const double now = scene().clock().RealSeconds();
  if (lastPlayed_[i] > 0.0 && now - lastPlayed_[i] < kRepeatGap[i]) return;
  lastPlayed_[i] = now;
  if (!audio || !clipOf || !audio->Audible() || (settings && !settings->SoundOn())) return;
  audio->Play(clipOf(cue), gain);
}

void Feedback::Buzz(int milliseconds) {
  // With no settings attached, vibration counts as on.
  if (haptics && (!settings || settings->VibrationOn())) haptics->Vibrate(milliseconds);
}

void Feedback::Update() { Watch(); }

void Feedback::Watch() {
  GameManager* gm = GameManager::Current;
  if (!gm || !gm->levelManager || !gm->playerManager) return;
  const LevelManager& level = *gm->levelManager;
  const std::size_t crowd = gm->playerManager->controlledPlayersList.size();
  const std::uint64_t shots = gm->playerManager->shotsFired;
  const std::uint64_t landed = gm->playerManager->shotsLanded;
  const int breaks = level.binEarnedCount + level.enemyEarnedCount + level.boxEarnedCount;
  const int gems = level.GemCount();
  const int purpleBoxes = level.PurpleBoxCount();
  const int giftState = gm->giftManager ? gm->giftManager->stateFlag : 0;
  const int levelNumber = level.CurrentGameLevel();
  if (seen_ && levelNumber == level_) {
    if (gm->status != status_) {
      if (gm->status == GameStatus::Win) Play(Cue::Win);
      if (gm->status == GameStatus::Lose) {
        Play(Cue::Lose);
        Buzz(kLoss);
      }
    }
    if (gm->status == GameStatus::Playing && status_ == GameStatus::Playing) {
      // A gate moves many at once; one runner more or less is a join or a death.
      if (crowd > crowd_ + 2) Play(Cue::GateGood), Buzz(kTick);
      else if (crowd > crowd_) Play(Cue::Join);
      else if (crowd + 2 < crowd_) Play(Cue::GateBad), Buzz(kBadGate);
      else if (crowd < crowd_) Play(Cue::Death, 0.8f), Play(Cue::Hit, 0.6f);
      if (shots > shots_) Play(Cue::Shot, 0.35f);
      if (landed > landed_) Play(Cue::TargetHit, 0.5f);
      if (breaks > breaks_) Play(Cue::BoxBreak, 0.7f);
    }
  }
  if (gems > gems_ && seen_) Play(Cue::CoinCount);
  // Only a purchase spends gems (an upgrade) or purple boxes (a costume).
  if (seen_ && (gems < gems_ || purpleBoxes < purpleBoxes_)) Play(Cue::Purchase), Buzz(kTick);
  if (giftState == 1 && giftState_ == 0 && seen_) Play(Cue::GiftOpen), Buzz(kGift);
  const vx::Input& in = scene().input();
  if (canvas && in.pointerPressedThisFrame()) {
    // A press on a button that does something; the screens' blockers only swallow presses.
    const vx::Button* b = canvas->ButtonAt(vx::Canvas::ScreenToCanvas(in.pointerPosition(), scene().screenSize()));
    if (b && b->onClick) Play(Cue::Tap, 0.6f);
  }
  seen_ = true;
  status_ = gm->status;
  level_ = levelNumber;
  crowd_ = crowd;
  shots_ = shots;
  landed_ = landed;
  breaks_ = breaks;
  gems_ = gems;
  purpleBoxes_ = purpleBoxes;
  giftState_ = giftState;
}

}  // namespace vexa
