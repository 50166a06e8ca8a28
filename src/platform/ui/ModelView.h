#pragma once
// A widget that shows a small 3D stage inside its rectangle, seen through its own camera: a
// model on a screen. The stage is any object tree kept well away from the world's view; the
// widget only says where it is drawn and how it is looked at.
#include "platform/ui/Widget.h"

namespace vx {

class ModelView : public Widget {
 public:
  const GameObject* stage = nullptr;
  Vec3 cameraPosition{0.f, 1.f, -4.f};
  Vec3 cameraTarget{0.f, 1.f, 0.f};
  float fovYDegrees = 35.f;
  // Multiplies every colour of the stage (dims a locked portrait).
  Vec4 tint{1.f};
};

}  // namespace vx
