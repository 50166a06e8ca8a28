/*
 * Gathers the shop's costume buttons and their named parts from the children of the shop's content
 * object, so that each can be shown, hidden and tinted by its place in the grid.
 */
#include "screens/PanelWidgets.h"

namespace vexa {

namespace {
vx::GameObject* Child(vx::Button* b, const char* name) {
  vx::Transform* t = b ? b->transform().Find(name) : nullptr;
  return t ? &t->gameObject() : nullptr;
}
}  // namespace

void PanelWidgets::WireCostumeButtons() {
  charButtonsList.clear();
  costumeParts.clear();
  if (!shopContentBoxObject) return;
  for (vx::Transform* c : shopContentBoxObject->transform().children()) {
    vx::Button* b = c->gameObject().GetComponent<vx::Button>();
    // A child without a Button still takes an entry in both lists, null with null parts, so that
    // index and grid place stay in step.
    charButtonsList.push_back(b);
    costumeParts.push_back({b ? b->gameObject().GetComponent<vx::Image>() : nullptr, Child(b, "InnerImageGreen"),
                            Child(b, "InnerImageGray"), Child(b, "LockImage"), Child(b, "CharImage"),
                            Child(b, "PriceTag")});
  }
}

}  // namespace vexa
