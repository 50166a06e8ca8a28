/*
 * Scoped enumerations with fixed numbers, so reordering entries does not change their values.
 * PlayerStatus, IncentivizedType, CountOperation and Costume have no entry for 0, so a zeroed
 * variable of these types matches no name.
 */
#pragma once
// Enumerations shared across the game.

namespace vexa {

enum class GameStatus { Waiting = 0, Playing = 1, Win = 2, Lose = 3 };
enum class PlayerStatus { Running = 1, Trapped = 2, Joining = 3, Falling = 4, Dancing = 5, Idle = 6 };
enum class StackType { DynamicBox = 0, Bin = 1, Road = 2, Finish = 3, BonusBox = 4 };
enum class EarnedType { Police = 0, Enemy = 1, Bin = 2, Box = 3, PurpleBox = 4 };
enum class IncentivizedType { Gemx3Multiplier = 1, ExtraPurpleBox = 2, UpgradeHealth = 3, UpgradeDamage = 4 };
enum class BulletType { Friendly = 0, Enemy = 1 };
// The sign of the value that goes with it picks the direction: a negative Addition takes runners
// away, a negative Multiplication divides.
enum class CountOperation { Addition = 1, Multiplication = 2 };
enum class Costume {
  Police = 1, BusinessMan_Shirt = 2, Male_Jacket = 3, BusinessMan_Suit = 4, Biker = 5, FastFood = 6,
  FireFighter = 7, GamerGirl = 8, Gangster = 9, GrandMa = 10, GrandPa = 11, HipsterGuy = 12, Hobo = 13,
  Hotdog = 14, FemalePolice = 15, Jock = 16, Paramedic = 17, PunkGirl = 18, PunkGuy = 19, RoadWorker = 20,
  ShopKeeper = 21, Tourist = 22
};

const char* ToString(GameStatus v);
const char* ToString(PlayerStatus v);
const char* ToString(StackType v);
const char* ToString(EarnedType v);
const char* ToString(BulletType v);
const char* ToString(CountOperation v);

}  // namespace vexa
