#pragma once
// The chosen costume and the unlocked set, kept in the preference store; dresses each runner.
#include <string>

#include "platform/core/Scene.h"

namespace vexa {

class Player;

class CostumeManager : public vx::Behaviour {
 public:
  static constexpr int costumePrice = 200;
  static constexpr int kCostumeCount = 22;

  int CostumeID() const;
  void SetCostumeID(int id);
  bool IsCostumeAvailable(int charID) const;
  // The costume the runners wear: the chosen one, or costume 1 when the stored choice is not a
  // costume or not unlocked.
  int WornCostume() const;
  // Wears costume `id`, paying for it first when it is locked; false (and nothing changes) for
  // an id outside 1..22 or a locked costume with fewer than 200 purple boxes.
  bool ChangeCostume(int id);
  // Shows the chosen costume on this runner.
  void DressPlayer(Player& player);

  // The character object of a costume inside a runner: a direct child, or a child of "ExtraChars".
  // Empty for an id outside 1..22.
  struct CharacterPath {
    bool extra = false;
    const char* name = nullptr;
  };
  static CharacterPath CharacterOf(int id);
  static std::string StatusKey(int id) { return "charCostumeStatus" + std::to_string(id); }
};

}  // namespace vexa
