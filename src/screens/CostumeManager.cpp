/*
 * Keeps the chosen costume and the unlock flags in the preference store and shows the matching
 * character on a runner. ChangeCostume unlocks a costume with purple boxes when needed and stores
 * the choice. DressPlayer later resolves that choice through WornCostume, which falls back to
 * costume 1, and looks up the character object by its name from the table.
 */
#include "screens/CostumeManager.h"

#include "crowd/Player.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "platform/render/components/Renderer.h"
#include "progression/LevelManager.h"
#include "progression/StoredNumbers.h"

namespace vexa {

namespace {
DataManager& Data() { return *GameManager::Current->dataManager; }
}  // namespace

CostumeManager::CharacterPath CostumeManager::CharacterOf(int id) {
  static const CharacterPath kTable[kCostumeCount] = {
      {false, "Character_Male_Police"},   {false, "Character_BusinessMan_Shirt"},
      {false, "Character_Male_Jacket"},   {false, "Character_BusinessMan_Suit"},
      {true, "Character_Biker"},          {true, "Character_FastFoodGuy"},
      {true, "Character_FireFighter"},    {true, "Character_GamerGirl"},
      {true, "Character_Gangster"},       {true, "Character_Grandma"},
      {true, "Character_Grandpa"},        {true, "Character_HipsterGuy"},
      {true, "Character_Hobo"},           {true, "Character_Hotdog"},
      {false, "Character_Female_Police"}, {true, "Character_Jock"},
      {true, "Character_Paramedic"},      {true, "Character_PunkGirl"},
      {true, "Character_PunkGuy"},        {true, "Character_Roadworker"},
      {true, "Character_ShopKeeper"},     {true, "Character_Tourist"},
  };
  // Ids count from 1 and the table from 0, so id 5 is entry 4, Character_Biker under ExtraChars.
  if (id < 1 || id > kCostumeCount) return {};
  return kTable[id - 1];
}

int CostumeManager::CostumeID() const { return ReadStored(Data(), stored::CostumeID); }
void CostumeManager::SetCostumeID(int id) { Data().SetInt("CostumeID", id); }

bool CostumeManager::IsCostumeAvailable(int charID) const {
  // Costume 1 needs no stored flag, which makes it a fallback that works on an empty profile.
  if (charID == 1) return true;
  return Data().GetBool(StatusKey(charID), false);
}

int CostumeManager::WornCostume() const {
  const int id = CostumeID();
  return IsCostumeAvailable(id) ? id : 1;  // CostumeID() already reads as 1 outside 1-22
}

bool CostumeManager::ChangeCostume(int id) {
  if (id < 1 || id > kCostumeCount) return false;
  if (!IsCostumeAvailable(id)) {
    // Whatever the shop showed, a look is never bought on credit.
    LevelManager& level = *GameManager::Current->levelManager;
    // Checked before anything is written, so a refusal leaves balance, flag and choice alone. With
    // 250 boxes, 50 remain and the flag makes later changes to this costume free.
    if (level.PurpleBoxCount() < costumePrice) return false;
    level.SetPurpleBoxCount(level.PurpleBoxCount() - costumePrice);
    Data().SetBool(StatusKey(id), true);
  }
  SetCostumeID(id);
  return true;
}

void CostumeManager::DressPlayer(Player& player) {
  const CharacterPath path = CharacterOf(WornCostume());
  if (!path.name) return;
  vx::Transform* root = &player.transform();
  if (path.extra) root = root->Find("ExtraChars");
  vx::Transform* character = root ? root->Find(path.name) : nullptr;
  // A runner without the named object keeps its present look and renderer.
  if (!character) return;
  vx::GameObject& obj = character->gameObject();
  if (auto* r = obj.GetComponent<vx::CharacterRenderer>())
    player.renderer = r;
  else if (auto* any = obj.GetComponentInChildren<vx::Renderer>())
    player.renderer = any;
  // Only switches this character on; others under the runner are left as they are.
  obj.SetActive(true);
}

}  // namespace vexa
