#pragma once
// Sounds and buzzes that follow what happens in the game: shots and their hits, breaks, gates,
// runners joining and dying, the end of a level, button taps, purchases, the gift opening and
// gems counted in. It watches
// the game's state once a frame rather than being called from every behaviour, so the rules of
// the game stay free of it.
#include <array>
#include <cstdint>

#include "platform/audio/Audio.h"
#include "platform/core/Haptics.h"
#include "platform/core/Scene.h"
#include "shared/GameTypes.h"

namespace vx {
class Canvas;
}

namespace vexa {

class Settings;

// TargetHit: a shot striking a bin, box or enemy block; Hit: the thud of a runner going down.
// clang-format off
enum class Cue {
  Shot, Hit, BoxBreak, GateGood, GateBad, Join, Death, Win, Lose, Tap, GiftOpen, CoinCount, TargetHit, Purchase, Count
};
// clang-format on
inline constexpr int kCueCount = static_cast<int>(Cue::Count);

class Feedback : public vx::Behaviour {
 public:
  vx::AudioOutput* audio = nullptr;
  vx::Haptics* haptics = nullptr;
  const Settings* settings = nullptr;
  const vx::Canvas* canvas = nullptr;
  // Where each cue's clip comes from. Asked only when a sound can be heard, so a silent run (the
  // headless tools) never synthesises one.
  const vx::SoundClip& (*clipOf)(Cue) = nullptr;

  // Plays a cue unless sound is off or the same cue played a moment ago (its repeat gap).
  void Play(Cue cue, float gain = 1.f);
  // The shortest real time between two plays of a cue: a crowd of a hundred firing at a wall
  // sounds like a rattle, not a roar.
  static double RepeatGap(Cue cue);
  void Buzz(int milliseconds);

  void Update() override;

 private:
  void Watch();
  std::array<double, kCueCount> lastPlayed_{};
  bool seen_ = false;
  GameStatus status_ = GameStatus::Waiting;
  int level_ = 0;
  std::size_t crowd_ = 0;
  std::uint64_t shots_ = 0, landed_ = 0;
  int breaks_ = 0, gems_ = 0, purpleBoxes_ = 0, giftState_ = 0;
};

}  // namespace vexa
