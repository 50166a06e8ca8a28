#pragma once
// Procedural low-poly humanoid: box limbs with elbows and knees, a bevelled head and torso,
// poses computed from a normalised time, colours from a palette and optional accessories.
// About 250 triangles before accessories.
#include <array>
#include <vector>

#include "platform/render/scene/Material.h"
#include "platform/render/scene/Mesh.h"
#include "platform/render/scene/RenderList.h"

namespace vx {

enum class CharacterPart {
  Torso, Head, Eyes,
  UpperArmL, LowerArmL, HandL, UpperArmR, LowerArmR, HandR,
  UpperLegL, LowerLegL, FootL, UpperLegR, LowerLegR, FootR,
  Count
};
inline constexpr int kCharacterPartCount = static_cast<int>(CharacterPart::Count);

enum class CharacterPose { Run, Idle, Trapped, Dance };

// Part transforms relative to the character's root: feet on y = 0, facing +z, about 1.9 tall.
struct PoseTransforms {
  std::array<glm::mat4, kCharacterPartCount> parts;
  const glm::mat4& operator[](CharacterPart p) const { return parts[static_cast<size_t>(p)]; }
};

// `t` is normalised time: one loop of the pose per unit (for Run, one stride of both legs).
PoseTransforms EvaluatePose(CharacterPose pose, float t);

enum class PaletteSlot { Skin, Hair, Shirt, Sleeve, Pants, Shoes, Eyes, Count };

// Extra small mesh riding on one part (hat, cap, hair, backpack...).
struct Accessory {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;  // null: the rig's material tinted by `color`
  glm::vec4 color{1.f};
  CharacterPart attach = CharacterPart::Head;
  glm::mat4 offset{1.f};  // in the part's space; the head's origin is at the neck
};

struct CharacterLook {
  std::array<glm::vec4, static_cast<size_t>(PaletteSlot::Count)> palette{
      glm::vec4{0.98f, 0.78f, 0.62f, 1.f},  // skin
      glm::vec4{0.25f, 0.16f, 0.1f, 1.f},   // hair
      glm::vec4{0.15f, 0.35f, 0.85f, 1.f},  // shirt
      glm::vec4{0.15f, 0.35f, 0.85f, 1.f},  // sleeve (lower arm)
      glm::vec4{0.1f, 0.15f, 0.35f, 1.f},   // pants
      glm::vec4{0.12f, 0.12f, 0.14f, 1.f},  // shoes
      glm::vec4{0.08f, 0.08f, 0.1f, 1.f},   // eyes
  };
  std::vector<Accessory> accessories;
  glm::vec4& operator[](PaletteSlot s) { return palette[static_cast<size_t>(s)]; }
  const glm::vec4& operator[](PaletteSlot s) const { return palette[static_cast<size_t>(s)]; }
};

// Shared geometry: one mesh per part kind (left and right limbs share), built on first use.
const Mesh& CharacterPartMesh(CharacterPart part);
PaletteSlot CharacterPartSlot(CharacterPart part);
// The material every part uses; palettes tint it, so all characters batch together.
const Material& CharacterMaterial();

// Ready-made accessory meshes in head space (origin at the neck, +z forward).
namespace accessories {
const Mesh& Hair();       // short hair cap
const Mesh& Cap();        // baseball cap with a visor
const Mesh& Hat();        // brimmed hat
const Mesh& Helmet();     // rounded helmet
const Mesh& PoliceHat();  // peaked officer's cap
const Mesh& Glasses();
const Mesh& Backpack();   // torso space
const Mesh& Beard();
}  // namespace accessories

// Figures far away get simpler bodies: level 1 drops the bevels, level 2 also the eyes, hands
// and feet and bends no elbows. The thresholds are the figure's height on screen in pixels,
// where what goes is about a pixel wide (dark eyes on a face show longer than that, so they
// wait for level 2); accessories stay at every level.
inline constexpr int kCharacterLevels = 3;
inline constexpr std::array<float, kCharacterLevels - 1> kCharacterLodPixels{32.f, 16.f};
// Standing height of the rig, root units.
inline constexpr float kCharacterHeight = 1.9f;

// Adds the character's parts (and accessories) under `root` to the list; returns triangles added.
size_t AppendCharacter(RenderList& list, const CharacterLook& look, const glm::mat4& root,
                       const PoseTransforms& pose, bool blobShadow = true, int detailLevel = 0);

}  // namespace vx
