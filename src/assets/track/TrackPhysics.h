#pragma once
// Colliders and bodies of the track's templates.
#include "platform/core/GameObject.h"

namespace vexa::assets {

void AddBoxShape(vx::GameObject& obj, const vx::Vec3& center, const vx::Vec3& size, bool isTrigger);
void AddSphereShape(vx::GameObject& obj, const vx::Vec3& center, float radius, bool isTrigger);
// Moved by its behaviour through the transform; pushes nothing it is not allowed to by layers.
void AddKinematicBody(vx::GameObject& obj);
void AddDynamicBody(vx::GameObject& obj, float mass);

}  // namespace vexa::assets
