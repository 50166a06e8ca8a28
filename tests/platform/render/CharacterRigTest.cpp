/*
 * Checks the character rig by measuring what it returns rather than how it looks. EvaluatePose
 * turns a pose and a phase into one matrix per body part, and the tests read part origins and foot
 * vertices from those matrices. AppendCharacter then combines such a pose with a look and a root
 * matrix into a render list, whose instances, tints and shadow are checked last.
 */
#include <gtest/gtest.h>

#include "platform/render/scene/CharacterRig.h"

namespace vx {
namespace {

constexpr CharacterPose kPoses[] = {CharacterPose::Run, CharacterPose::Idle, CharacterPose::Trapped,
                                    CharacterPose::Dance};

// The fourth column of a glm matrix is its translation, so this is where the part's own origin
// lands.
glm::vec3 Origin(const glm::mat4& m) { return glm::vec3(m[3]); }

// Lowest point of a part's mesh in character space.
float LowestY(const PoseTransforms& pose, CharacterPart part) {
  // Starts above any real vertex, so the first one replaces it.
  float y = 1e9f;
  for (const auto& p : CharacterPartMesh(part).positions) y = std::min(y, (pose[part] * glm::vec4(p, 1.f)).y);
  return y;
}

TEST(CharacterRig, BodyIsLowPolyAndEveryPartHasAMesh) {
  size_t tris = 0;
  for (int p = 0; p < kCharacterPartCount; ++p) {
    const Mesh& m = CharacterPartMesh(static_cast<CharacterPart>(p));
    EXPECT_FALSE(m.Empty()) << p;
    tris += m.TriangleCount();
  }
  // Left and right limbs are added separately even where they share a mesh, so the sum is what one
  // whole body costs to draw.
  EXPECT_GE(tris, 150u);
  EXPECT_LE(tris, 320u);
}

TEST(CharacterRig, PosesLoopKeepLimbsRigidAndStayOnTheGround) {
  for (CharacterPose pose : kPoses) {
    for (float t : {0.f, 0.13f, 0.37f, 0.5f, 0.81f}) {
      SCOPED_TRACE(testing::Message() << "pose " << static_cast<int>(pose) << " t " << t);
      // A cycle has length 1, so phases t and t + 1 must put each part in the same place.
      const PoseTransforms a = EvaluatePose(pose, t), b = EvaluatePose(pose, t + 1.f);
      for (int p = 0; p < kCharacterPartCount; ++p) {
        const glm::mat4& m = a.parts[static_cast<size_t>(p)];
        // A pure rotation has determinant 1; a uniform scale of 1.1 would give 1.331 and a
        // mirrored part -1.
        EXPECT_NEAR(glm::determinant(glm::mat3(m)), 1.f, 1e-3f);  // no stretching
        EXPECT_NEAR(glm::distance(Origin(m), Origin(b.parts[static_cast<size_t>(p)])), 0.f, 1e-3f);
      }
      // Taking the lower foot lets a stride lift the other one.
      const float feet = std::min(LowestY(a, CharacterPart::FootL), LowestY(a, CharacterPart::FootR));
      EXPECT_GT(feet, -0.08f);
      EXPECT_LT(feet, 0.5f);
      // The head stays on top of the torso.
      EXPECT_GT(Origin(a[CharacterPart::Head]).y, Origin(a[CharacterPart::Torso]).y + 0.4f);
    }
  }
}

TEST(CharacterRig, RunAlternatesLegsAndArmsCounterSwing) {
  // The two phases are half a cycle apart, where the legs have swapped roles. The leads then have
  // opposite signs, so their product is negative: 0.3 and -0.3 give -0.09.
  const PoseTransforms q1 = EvaluatePose(CharacterPose::Run, 0.25f), q3 = EvaluatePose(CharacterPose::Run, 0.75f);
  const float lead1 = Origin(q1[CharacterPart::FootL]).z - Origin(q1[CharacterPart::FootR]).z;
  const float lead3 = Origin(q3[CharacterPart::FootL]).z - Origin(q3[CharacterPart::FootR]).z;
  EXPECT_GT(std::abs(lead1), 0.2f);
  EXPECT_LT(lead1 * lead3, 0.f);
  // The arm on the side of the leading leg swings back.
  const float arm1 = Origin(q1[CharacterPart::HandL]).z - Origin(q1[CharacterPart::HandR]).z;
  EXPECT_LT(arm1 * lead1, 0.f);
}

TEST(CharacterRig, TrappedRaisesHandsAboveTheHeadAndDanceMovesTheArms) {
  for (float t : {0.f, 0.3f, 0.6f}) {
    const PoseTransforms p = EvaluatePose(CharacterPose::Trapped, t);
    const float headY = Origin(p[CharacterPart::Head]).y;
    EXPECT_GT(Origin(p[CharacterPart::HandL]).y, headY);
    EXPECT_GT(Origin(p[CharacterPart::HandR]).y, headY);
  }
  const PoseTransforms idle = EvaluatePose(CharacterPose::Idle, 0.f);
  EXPECT_LT(Origin(idle[CharacterPart::HandL]).y, Origin(idle[CharacterPart::Torso]).y + 0.3f);
  const PoseTransforms d0 = EvaluatePose(CharacterPose::Dance, 0.25f), d1 = EvaluatePose(CharacterPose::Dance, 0.75f);
  EXPECT_GT(glm::distance(Origin(d0[CharacterPart::HandL]), Origin(d1[CharacterPart::HandL])), 0.15f);
}

TEST(CharacterRig, AppendUsesPaletteTintsSharedMeshesAndAccessories) {
  CharacterLook look;
  look[PaletteSlot::Shirt] = {1, 0, 0, 1};
  // The identity offset puts the cap's origin exactly on the head's, which the last check relies
  // on.
  look.accessories.push_back({&accessories::Cap(), nullptr, {0, 1, 0, 1}, CharacterPart::Head, glm::mat4(1.f)});
  RenderList list;
  const glm::mat4 root = glm::translate(glm::mat4(1.f), {5, 0, 7});
  const PoseTransforms pose = EvaluatePose(CharacterPose::Idle, 0.f);
  const size_t tris = AppendCharacter(list, look, root, pose);
  // Body parts come first in enum order and the accessory last, which is why the torso is found by
  // its enum value and the cap with back().
  ASSERT_EQ(list.instances.size(), static_cast<size_t>(kCharacterPartCount) + 1);
  EXPECT_EQ(list.shadows.size(), 1u);
  EXPECT_NEAR(list.shadows[0].position.x, 5.f, 1e-5f);
  size_t sum = 0;
  for (const auto& in : list.instances) sum += in.mesh->TriangleCount();
  EXPECT_EQ(sum, tris);
  const MeshInstance& torso = list.instances[static_cast<size_t>(CharacterPart::Torso)];
  EXPECT_EQ(torso.tint, glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(torso.material, &CharacterMaterial());
  // Left and right limbs share geometry so crowds batch into few draws.
  EXPECT_EQ(&CharacterPartMesh(CharacterPart::UpperArmL), &CharacterPartMesh(CharacterPart::UpperArmR));
  const MeshInstance& cap = list.instances.back();
  EXPECT_EQ(cap.tint, glm::vec4(0, 1, 0, 1));
  EXPECT_NEAR(glm::distance(glm::vec3(cap.world[3]), glm::vec3((root * pose[CharacterPart::Head])[3])), 0.f, 1e-5f);
}

}  // namespace
}  // namespace vx
