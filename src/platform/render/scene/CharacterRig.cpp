/*
 * Builds a jointed box figure and queues it for drawing. A pose and a looping time become joint
 * angles, EvaluatePose chains those from the hips outward into one matrix per body part, and
 * AppendCharacter multiplies each by the caller's root and pairs it with a shared mesh and a
 * palette colour. Meshes are modelled with the joint at their origin, so the matrices and the mesh
 * offsets must use the same body measurements. Accessories ride on a part's matrix, and distant
 * figures swap in simpler meshes while the pose matrices stay the same.
 */
#include "platform/render/scene/CharacterRig.h"

#include <cmath>

namespace vx {
namespace {

constexpr float kTau = 6.2831853f;

// Body measurements (root at the feet).
constexpr float kHipHeight = 0.96f;
constexpr float kHipSpread = 0.11f;
// Together these make 0.88, and the 0.08 left under the hip height is the height of the foot box.
// Straight legs therefore put the soles exactly on y = 0.
constexpr float kUpperLeg = 0.45f, kLowerLeg = 0.43f;
constexpr float kTorsoHeight = 0.55f;
constexpr float kShoulderX = 0.3f, kShoulderY = 0.5f;
constexpr float kUpperArm = 0.3f, kLowerArm = 0.26f;

glm::mat4 T(float x, float y, float z) { return glm::translate(glm::mat4(1.f), {x, y, z}); }
glm::mat4 RX(float deg) { return glm::rotate(glm::mat4(1.f), glm::radians(deg), {1, 0, 0}); }
glm::mat4 RY(float deg) { return glm::rotate(glm::mat4(1.f), glm::radians(deg), {0, 1, 0}); }
glm::mat4 RZ(float deg) { return glm::rotate(glm::mat4(1.f), glm::radians(deg), {0, 0, 1}); }

// Joint angles in degrees. Swings are positive forward (+z); roll lifts an arm sideways.
struct Joints {
  // In the arrays below, index 0 is the left limb and 1 the right. A pose sets only what it needs;
  // the rest keeps these defaults, a straight stand with the arms slightly out.
  glm::vec3 hips{0.f, kHipHeight, 0.f};
  float torsoLean = 0, torsoYaw = 0, torsoRoll = 0, headPitch = 0, headYaw = 0;
  float shoulderSwing[2] = {0, 0}, shoulderRoll[2] = {8, 8}, elbow[2] = {10, 10};
  float legSwing[2] = {0, 0}, knee[2] = {0, 0};
};

Joints PoseJoints(CharacterPose pose, float t) {
  Joints j;
  // Only the fraction of t counts, so 2.25 and 0.25 both give a quarter turn with s = 1 and c = 0.
  // Negative times wrap too, since floor rounds down: -0.25 becomes 0.75.
  const float w = kTau * (t - std::floor(t));
  const float s = std::sin(w), c = std::cos(w);
  switch (pose) {
    case CharacterPose::Run: {
      j.torsoLean = 12.f;
      j.headPitch = -6.f;
      // The body is highest (0.98) as the legs pass each other at s = 0 and lowest (0.91) at full
      // stride, so it bobs twice per loop, once per step.
      j.hips.y = kHipHeight - 0.05f + 0.07f * std::abs(c);
      j.torsoYaw = 6.f * s;
      for (int k = 0; k < 2; ++k) {
        const float side = k == 0 ? 1.f : -1.f;  // left leg leads on the first half
        const float phase = side * s;
        j.legSwing[k] = 38.f * phase;
        // The knee folds most while the leg swings through behind.
        j.knee[k] = 12.f + 70.f * std::max(0.f, -side * std::sin(w + 0.9f));
        // The minus sign swings each arm against the leg on its own side: at s = 1 the left leg is
        // 38 degrees forward and the left arm 42 degrees back.
        j.shoulderSwing[k] = -42.f * phase;
        j.shoulderRoll[k] = 10.f;
        j.elbow[k] = 75.f;
      }
      break;
    }
    case CharacterPose::Idle: {
      j.hips.y = kHipHeight - 0.01f * (0.5f + 0.5f * c);
      j.torsoLean = 1.5f * s;
      j.headPitch = 4.f * std::sin(w + 1.f);
      // Half the base rate still loops without a jump, because the sine is zero at both w = 0 and
      // w = kTau.
      j.headYaw = 8.f * std::sin(w * 0.5f);
      for (int k = 0; k < 2; ++k) {
        j.shoulderRoll[k] = 7.f + 2.f * s;
        j.shoulderSwing[k] = 3.f * c;
        j.elbow[k] = 12.f + 3.f * s;
        j.knee[k] = 3.f;
      }
      break;
    }
    case CharacterPose::Trapped: {
      // Arms up, fists banging on the lid in turn.
      j.hips.y = kHipHeight + 0.03f * std::max(0.f, std::sin(w * 2.f));
      j.headPitch = -18.f;
      for (int k = 0; k < 2; ++k) {
        // The second fist runs half a cycle behind the first, so they strike in turn, each twice
        // per loop. The shoulder moves between 150 and 180 degrees, while the elbow folds beyond
        // 25 only on the positive half of the wave.
        const float bang = std::sin(w * 2.f + (k == 0 ? 0.f : 3.14159f));
        j.shoulderSwing[k] = 165.f + 15.f * bang;
        j.shoulderRoll[k] = 18.f;
        j.elbow[k] = 25.f + 30.f * std::max(0.f, bang);
        j.knee[k] = 8.f;
      }
      break;
    }
    case CharacterPose::Dance: {
      j.hips.x = 0.07f * s;
      j.hips.y = kHipHeight - 0.04f + 0.04f * std::abs(c);
      j.torsoRoll = -8.f * s;
      j.torsoYaw = 14.f * std::sin(w * 0.5f);
      j.headPitch = 6.f * std::sin(w * 2.f);
      for (int k = 0; k < 2; ++k) {
        const float side = k == 0 ? 1.f : -1.f;
        // The arms see-saw between 85 and 155 degrees: when one is at its highest, the other is at
        // its lowest.
        j.shoulderRoll[k] = 120.f + 35.f * side * s;
        j.shoulderSwing[k] = 10.f;
        j.elbow[k] = 35.f + 25.f * std::max(0.f, side * c);
        // Knee and hip bend on the same half of the loop, so one foot lifts while the other leg,
        // clamped to zero, stays straight. The legs swap when s changes sign.
        j.knee[k] = 25.f * std::max(0.f, side * s);
        j.legSwing[k] = 12.f * std::max(0.f, side * s);
      }
      break;
    }
  }
  return j;
}

// Bakes the shift into the vertices of a new mesh. This moves a centred box so that the joint it
// turns about lies at its origin.
Mesh Offset(Mesh m, float x, float y, float z) {
  Mesh out;
  out.Append(m, T(x, y, z));
  return out;
}

}  // namespace

// Torso and legs both branch from the hips, so leaning or twisting the torso carries the head and
// arms along but leaves the legs alone.
PoseTransforms EvaluatePose(CharacterPose pose, float t) {
  const Joints j = PoseJoints(pose, t);
  PoseTransforms out;
  auto set = [&](CharacterPart p, const glm::mat4& m) { out.parts[static_cast<size_t>(p)] = m; };
  const glm::mat4 hips = glm::translate(glm::mat4(1.f), j.hips);
  // The rightmost factor acts first: the lean is applied in the torso's own frame, then the roll,
  // then the yaw turns the result.
  const glm::mat4 torso = hips * RY(j.torsoYaw) * RZ(j.torsoRoll) * RX(j.torsoLean);
  set(CharacterPart::Torso, torso);
  const glm::mat4 head = torso * T(0, kTorsoHeight, 0) * RY(j.headYaw) * RX(j.headPitch);
  set(CharacterPart::Head, head);
  set(CharacterPart::Eyes, head);
  for (int k = 0; k < 2; ++k) {
    // This sign is a position along x and is the opposite of the `side` in PoseJoints, which is +1
    // for the left limb and sets the phase. The two must not be swapped.
    const float side = k == 0 ? -1.f : 1.f;  // left is -x
    // Arms hang along -y; a forward swing is a negative turn about x.
    const glm::mat4 shoulder =
        torso * T(side * kShoulderX, kShoulderY, 0) * RZ(side * j.shoulderRoll[k]) * RX(-j.shoulderSwing[k]);
    // The elbow turns by a negative angle, which folds the forearm forward; the knee below turns
    // by a positive one, which folds the shin back.
    const glm::mat4 elbow = shoulder * T(0, -kUpperArm, 0) * RX(-j.elbow[k]);
    const glm::mat4 hand = elbow * T(0, -kLowerArm, 0);
    const glm::mat4 hip = hips * T(side * kHipSpread, 0, 0) * RX(-j.legSwing[k]);
    const glm::mat4 knee = hip * T(0, -kUpperLeg, 0) * RX(j.knee[k]);
    // Feet have no angle of their own and tilt with the shin, just as hands follow the forearm.
    const glm::mat4 foot = knee * T(0, -kLowerLeg, 0);
    // Relies on the enum order: the three right arm parts directly follow the three left ones, and
    // the legs do the same, so adding 3 to a left part gives its right twin. Reordering
    // CharacterPart breaks this without a compile error.
    const int base = k == 0 ? 0 : 3;
    set(static_cast<CharacterPart>(static_cast<int>(CharacterPart::UpperArmL) + base), shoulder);
    set(static_cast<CharacterPart>(static_cast<int>(CharacterPart::LowerArmL) + base), elbow);
    set(static_cast<CharacterPart>(static_cast<int>(CharacterPart::HandL) + base), hand);
    set(static_cast<CharacterPart>(static_cast<int>(CharacterPart::UpperLegL) + base), hip);
    set(static_cast<CharacterPart>(static_cast<int>(CharacterPart::LowerLegL) + base), knee);
    set(static_cast<CharacterPart>(static_cast<int>(CharacterPart::FootL) + base), foot);
  }
  return out;
}

// The first call builds every mesh, whichever part is asked for. They are static, so their
// addresses stay valid and can be put in render lists. Limb boxes are moved down by half their
// length to hang from the joint.
const Mesh& CharacterPartMesh(CharacterPart part) {
  static const Mesh torso = Offset(meshes::BevelBox({0.46f, kTorsoHeight, 0.27f}, 0.06f), 0, kTorsoHeight * 0.5f, 0);
  static const Mesh head = Offset(meshes::BevelBox({0.36f, 0.36f, 0.34f}, 0.07f), 0, 0.2f, 0);
  static const Mesh eyes = [] {
    Mesh m;
    // The face is at z = 0.17 and these boxes span 0.162 to 0.182, so they stand out a little
    // instead of lying in the same plane and flickering.
    m.Append(meshes::Box({0.06f, 0.08f, 0.02f}), T(-0.08f, 0.22f, 0.172f));
    m.Append(meshes::Box({0.06f, 0.08f, 0.02f}), T(0.08f, 0.22f, 0.172f));
    return m;
  }();
  static const Mesh upperArm = Offset(meshes::Box({0.13f, kUpperArm, 0.14f}), 0, -kUpperArm * 0.5f, 0);
  static const Mesh lowerArm = Offset(meshes::Box({0.12f, kLowerArm, 0.13f}), 0, -kLowerArm * 0.5f, 0);
  static const Mesh hand = Offset(meshes::Box({0.12f, 0.11f, 0.12f}), 0, -0.055f, 0);
  static const Mesh upperLeg = Offset(meshes::Box({0.18f, kUpperLeg, 0.2f}), 0, -kUpperLeg * 0.5f, 0);
  static const Mesh lowerLeg = Offset(meshes::Box({0.16f, kLowerLeg, 0.18f}), 0, -kLowerLeg * 0.5f, 0);
  // The height is derived, so changing a leg length keeps the sole on the ground. The shift along
  // z leaves more of the foot in front of the ankle than behind.
  static const Mesh foot = Offset(meshes::Box({0.17f, kHipHeight - kUpperLeg - kLowerLeg, 0.28f}), 0,
                                  -(kHipHeight - kUpperLeg - kLowerLeg) * 0.5f, 0.05f);
  switch (part) {
    case CharacterPart::Torso: return torso;
    case CharacterPart::Head: return head;
    case CharacterPart::Eyes: return eyes;
    case CharacterPart::UpperArmL: case CharacterPart::UpperArmR: return upperArm;
    case CharacterPart::LowerArmL: case CharacterPart::LowerArmR: return lowerArm;
    case CharacterPart::HandL: case CharacterPart::HandR: return hand;
    case CharacterPart::UpperLegL: case CharacterPart::UpperLegR: return upperLeg;
    case CharacterPart::LowerLegL: case CharacterPart::LowerLegR: return lowerLeg;
    default: return foot;
  }
}

// No part maps to the Hair slot, as hair is an accessory and carries its own colour. Both feet
// fall through to the default.
PaletteSlot CharacterPartSlot(CharacterPart part) {
  switch (part) {
    case CharacterPart::Torso: case CharacterPart::UpperArmL: case CharacterPart::UpperArmR: return PaletteSlot::Shirt;
    case CharacterPart::LowerArmL: case CharacterPart::LowerArmR: return PaletteSlot::Sleeve;
    case CharacterPart::Head: case CharacterPart::HandL: case CharacterPart::HandR: return PaletteSlot::Skin;
    case CharacterPart::Eyes: return PaletteSlot::Eyes;
    case CharacterPart::UpperLegL: case CharacterPart::UpperLegR:
    case CharacterPart::LowerLegL: case CharacterPart::LowerLegR: return PaletteSlot::Pants;
    default: return PaletteSlot::Shoes;
  }
}

const Material& CharacterMaterial() {
  static const Material m(glm::vec4(1.f));
  return m;
}

namespace accessories {

const Mesh& Hair() {
  static const Mesh m = [] {
    Mesh h;
    h.Append(meshes::BevelBox({0.39f, 0.1f, 0.37f}, 0.04f), T(0, 0.39f, -0.005f));
    h.Append(meshes::BevelBox({0.39f, 0.22f, 0.08f}, 0.03f), T(0, 0.28f, -0.16f));
    return h;
  }();
  return m;
}

const Mesh& Cap() {
  static const Mesh m = [] {
    Mesh h;
    h.Append(meshes::BevelBox({0.39f, 0.12f, 0.37f}, 0.05f), T(0, 0.41f, 0));
    h.Append(meshes::Box({0.3f, 0.03f, 0.18f}), T(0, 0.36f, 0.24f));
    return h;
  }();
  return m;
}

const Mesh& Hat() {
  static const Mesh m = [] {
    Mesh h;
    h.Append(meshes::Cylinder(0.34f, 0.03f, 10), T(0, 0.39f, 0));
    h.Append(meshes::Cylinder(0.19f, 0.2f, 10), T(0, 0.5f, 0));
    return h;
  }();
  return m;
}

const Mesh& Helmet() {
  static const Mesh m = [] {
    Mesh h;
    // The scale is the right-hand factor, so the sphere is flattened about its own centre before
    // it is moved up onto the head.
    h.Append(meshes::Icosphere(0.25f, 1), glm::scale(T(0, 0.3f, -0.01f), {1.f, 0.85f, 1.f}));
    return h;
  }();
  return m;
}

const Mesh& PoliceHat() {
  static const Mesh m = [] {
    Mesh h;
    h.Append(meshes::Cylinder(0.2f, 0.1f, 10), T(0, 0.41f, 0));
    h.Append(meshes::Cylinder(0.23f, 0.06f, 10), T(0, 0.48f, -0.01f));
    h.Append(meshes::Box({0.3f, 0.025f, 0.12f}), T(0, 0.37f, 0.22f));
    return h;
  }();
  return m;
}

const Mesh& Glasses() {
  static const Mesh m = [] {
    Mesh h;
    // The lenses reach z = 0.195, just in front of the eyes at 0.182, and the bridge overlaps each
    // lens by 0.005 to leave no gap.
    h.Append(meshes::Box({0.12f, 0.07f, 0.02f}), T(-0.085f, 0.22f, 0.185f));
    h.Append(meshes::Box({0.12f, 0.07f, 0.02f}), T(0.085f, 0.22f, 0.185f));
    h.Append(meshes::Box({0.06f, 0.02f, 0.02f}), T(0, 0.235f, 0.185f));
    return h;
  }();
  return m;
}

const Mesh& Backpack() {
  // Placed for the torso, with its front sunk 0.015 into the back. Accessory::attach defaults to
  // the head, so whoever adds this must set it to Torso.
  static const Mesh m = Offset(meshes::BevelBox({0.36f, 0.4f, 0.16f}, 0.04f), 0, 0.3f, -0.2f);
  return m;
}

const Mesh& Beard() {
  static const Mesh m = Offset(meshes::BevelBox({0.3f, 0.14f, 0.08f}, 0.03f), 0, 0.08f, 0.17f);
  return m;
}

}  // namespace accessories

namespace {

// The simpler parts of the far levels; null where the level leaves the part out.
const Mesh* FarPartMesh(CharacterPart part, int level) {
  static const Mesh torso = Offset(meshes::Box({0.46f, kTorsoHeight, 0.27f}), 0, kTorsoHeight * 0.5f, 0);
  static const Mesh head = Offset(meshes::Box({0.36f, 0.36f, 0.34f}), 0, 0.2f, 0);
  // Level 2: a straight arm down to the fist, a shin down to the sole.
  static const Mesh arm = Offset(meshes::Box({0.13f, kUpperArm + kLowerArm, 0.14f}), 0, -(kUpperArm + kLowerArm) * 0.5f, 0);
  // Its length of 0.51 covers the lower leg and the foot. It is drawn with the lower leg's matrix,
  // so knees still bend at level 2, whereas the single arm box follows the shoulder alone.
  static const Mesh shin = Offset(meshes::Box({0.17f, kHipHeight - kUpperLeg, 0.2f}), 0, -(kHipHeight - kUpperLeg) * 0.5f, 0.02f);
  switch (part) {
    case CharacterPart::Torso: return &torso;
    case CharacterPart::Head: return &head;
    case CharacterPart::Eyes: return level >= 2 ? nullptr : &CharacterPartMesh(part);
    case CharacterPart::UpperArmL: case CharacterPart::UpperArmR: return level >= 2 ? &arm : &CharacterPartMesh(part);
    case CharacterPart::LowerLegL: case CharacterPart::LowerLegR: return level >= 2 ? &shin : &CharacterPartMesh(part);
    case CharacterPart::LowerArmL: case CharacterPart::LowerArmR: case CharacterPart::HandL: case CharacterPart::HandR:
    case CharacterPart::FootL: case CharacterPart::FootR:
      return level >= 2 ? nullptr : &CharacterPartMesh(part);
    default: return &CharacterPartMesh(part);
  }
}

}  // namespace

size_t AppendCharacter(RenderList& list, const CharacterLook& look, const glm::mat4& root, const PoseTransforms& pose,
                       bool blobShadow, int detailLevel) {
  size_t tris = 0;
  const Material& mat = CharacterMaterial();
  for (int p = 0; p < kCharacterPartCount; ++p) {
    const auto part = static_cast<CharacterPart>(p);
    const Mesh* mesh = detailLevel > 0 ? FarPartMesh(part, detailLevel) : &CharacterPartMesh(part);
    // Level 2 leaves out seven of the fifteen parts: the eyes, lower arms, hands and feet.
    if (mesh == nullptr) continue;
    // The colour follows the part and not the mesh, so at level 2 the whole arm takes the shirt
    // colour and the shin box, foot included, the pants colour.
    list.instances.push_back({mesh, &mat, root * pose.parts[static_cast<size_t>(p)], look[CharacterPartSlot(part)], false});
    tris += mesh->TriangleCount();
  }
  for (const Accessory& a : look.accessories) {
    if (a.mesh == nullptr) continue;
    // Mesh and material go in as pointers, so an accessory's own must outlive the list's use of
    // them.
    list.instances.push_back({a.mesh, a.material ? a.material : &mat,
                              root * pose.parts[static_cast<size_t>(a.attach)] * a.offset, a.color, false});
    tris += a.mesh->TriangleCount();
  }
  if (blobShadow) {
    // The shadow sits at the root's origin, not under the hips, so it stays still while the body
    // bobs or sways. Its radius follows the length of the root's x axis, which assumes uniform
    // scaling: a root scaled by 2 gives 0.76.
    const glm::vec3 at(root * glm::vec4(0, 0, 0, 1));
    const float scale = glm::length(glm::vec3(root[0]));
    list.shadows.push_back({at, 0.38f * scale, 0.3f});
  }
  return tris;
}

}  // namespace vx
