/*
 * Moves the hand at constant speed between handTouchPointOffset - oneSideRange and
 * handTouchPointOffset + oneSideRange, by default -177.7 to 322.3; reaching an end flips
 * isDirectionLeft, so the next frame turns back.
 */
#include "screens/TutorialSlider.h"

namespace vexa {

void TutorialSlider::Awake() {
  vx::Transform* t = transform().Find("Image");
  hand = t ? t->gameObject().GetComponent<vx::Widget>() : nullptr;
}

void TutorialSlider::Update() {
  if (!hand) return;
  const float step = scene().time().deltaTime * speed;
  float& x = hand->anchoredPosition.x;
  if (isDirectionLeft) {
    x -= step;
    if (x <= handTouchPointOffset - oneSideRange) isDirectionLeft = false;
  } else {
    x += step;
    if (x >= handTouchPointOffset + oneSideRange) isDirectionLeft = true;
  }
}

}  // namespace vexa
