#pragma once
// The mark on the shop button while a costume can be bought: enough purple boxes and one still
// locked. It lives on the shop button, so it is looked at only while that button shows.
#include "platform/core/Scene.h"

namespace vexa {

class ShopMark : public vx::Behaviour {
 public:
  vx::GameObject* mark = nullptr;

  // Whether the shop would sell a costume now.
  static bool CostumeForSale();
  void Update() override;
};

}  // namespace vexa
