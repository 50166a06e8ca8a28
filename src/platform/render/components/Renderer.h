#pragma once
// What the game sees of drawing: renderers with a material that can be swapped (hit flashes),
// a tint, and the shape they draw. The renderer reads these each frame; headless runs ignore them.
#include "platform/core/Component.h"
#include "platform/render/scene/Material.h"
#include "platform/render/scene/Mesh.h"

namespace vx {

struct CharacterLook;

class Renderer : public Component {
 public:
  const Material* material = nullptr;
  Vec4 tint{1.f};
  bool castsShadow = false;
};

// Draws one mesh at the object's world transform.
class MeshRenderer : public Renderer {
 public:
  MeshRenderer() = default;
  MeshRenderer(const Mesh* m, const Material* mat, bool shadow = false) : mesh(m) {
    material = mat;
    castsShadow = shadow;
  }
  const Mesh* mesh = nullptr;
  // Instead of `mesh`: a mesh made the first time it is drawn, so headless runs never make it.
  const Mesh& (*makeMesh)() = nullptr;

  // What to draw: `mesh`, else the one `makeMesh` makes.
  const Mesh* Drawn() const {
    if (!mesh && !made_ && makeMesh) made_ = &makeMesh();
    return mesh ? mesh : made_;
  }
  // Whether anything has drawn it yet (never, in the headless tools).
  bool Made() const { return mesh || made_; }

 private:
  mutable const Mesh* made_ = nullptr;
};

// Draws the procedural character in the pose its Animator asks for (the nearest one up the tree).
// `material`, when set, replaces the palette look (the damage flash).
class CharacterRenderer : public Renderer {
 public:
  const CharacterLook* look = nullptr;
  float scale = 1.f;
};

}  // namespace vx
