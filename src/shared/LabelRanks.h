#pragma once
// Which world labels give way to which where they would cover each other on screen: the gate
// values the player steers by stay, the crowd's number gives way only to them, and points,
// spent gates and scenery give way to both.
namespace vexa {

inline constexpr int kRankGateValue = 0;
inline constexpr int kRankCrowdCount = 1;
inline constexpr int kRankBackground = 2;

}  // namespace vexa
