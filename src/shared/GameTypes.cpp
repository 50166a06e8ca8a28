/*
 * Gives the names of enum values as text, with one overload per enum. The strings are literals, so
 * callers may keep the pointers and must not free them. The switches have no default, which lets a
 * compiler warn when a new enumerator has no case.
 */
#include "shared/GameTypes.h"

namespace vexa {

const char* ToString(GameStatus v) {
  switch (v) {
    case GameStatus::Waiting: return "Waiting";
    case GameStatus::Playing: return "Playing";
    case GameStatus::Win: return "Win";
    case GameStatus::Lose: return "Lose";
  }
  // Reached by a value that matches no case, such as an integer cast to the enum.
  return "?";
}
const char* ToString(PlayerStatus v) {
  switch (v) {
    case PlayerStatus::Running: return "Running";
    case PlayerStatus::Trapped: return "Trapped";
    case PlayerStatus::Joining: return "Joining";
    case PlayerStatus::Falling: return "Falling";
    case PlayerStatus::Dancing: return "Dancing";
    case PlayerStatus::Idle: return "Idle";
  }
  return "?";
}
const char* ToString(StackType v) {
  switch (v) {
    case StackType::DynamicBox: return "DynamicBox";
    case StackType::Bin: return "Bin";
    case StackType::Road: return "Road";
    case StackType::Finish: return "Finish";
    case StackType::BonusBox: return "BonusBox";
  }
  return "?";
}
const char* ToString(EarnedType v) {
  switch (v) {
    case EarnedType::Police: return "Police";
    case EarnedType::Enemy: return "Enemy";
    case EarnedType::Bin: return "Bin";
    case EarnedType::Box: return "Box";
    case EarnedType::PurpleBox: return "PurpleBox";
  }
  return "?";
}
// A two-way choice without a "?" result: whatever is not Friendly reads as "Enemy", so a third
// bullet type would need its own branch.
const char* ToString(BulletType v) { return v == BulletType::Friendly ? "Friendly" : "Enemy"; }
const char* ToString(CountOperation v) { return v == CountOperation::Addition ? "Addition" : "Multiplication"; }

}  // namespace vexa
