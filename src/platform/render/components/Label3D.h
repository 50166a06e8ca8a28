#pragma once
// A text label in the world (numbers standing on things). Rich text as on screen.
#include <string>

#include "platform/core/Component.h"

namespace vx {

class Label3D : public Component {
 public:
  std::string text;
  // The string table's entry the text is, when it is one as it stands: a change of language
  // writes it again.
  std::string textId;
  float size = 1.f;  // line height in world units
  Vec4 color{1.f};
  bool billboard = false;  // false: lies in the object's own xy plane, read from -z
  Vec4 outline{0.f, 0.f, 0.f, 0.6f};
  // A solid plate behind the text when alpha > 0 (the outline is then left out).
  Vec4 plate{0.f};
  // Not drawn further than this from the camera (0: at any distance), so rows far away
  // do not run together into one line of numbers.
  float maxDistance = 0.f;
  // Left out wherever it would cover, on screen, a label of a lower rank (0: never left out), so
  // the numbers that matter most read first.
  int yieldRank = 0;
  // Drawn over the scene's meshes, never hidden by them; such labels are drawn far to near, so
  // a nearer one lies over a farther one.
  bool onTop = false;
};

}  // namespace vx
