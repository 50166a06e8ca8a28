/*
 * Each component owns a Bullet body from construction on, so velocities can be set before any
 * world knows it. Enabling registers the component with the scene's PhysicsWorld, and disabling or
 * destruction unregisters it. Velocity changes, forces and teleports end in FieldChanged, which
 * passes the news to the world while the body is registered.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/physics/PhysicsInternal.h"

namespace vx {

namespace {
constexpr float kDegPerRad = 57.29577951308232f;
}

Rigidbody::Rigidbody() : state_(std::make_unique<State>()) {
  state_->emptyShape = std::make_unique<btEmptyShape>();
  btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, state_->emptyShape.get(), btVector3(1, 1, 1));
  state_->bt = std::make_unique<btRigidBody>(info);
}

Rigidbody::~Rigidbody() {
  if (state_->registered && state_->world) state_->world->impl_->Unregister(*this);
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Of(scene())) w->impl_->Register(*this);
}

void Rigidbody::OnDisable() {
  if (state_->registered && state_->world) state_->world->impl_->Unregister(*this);
}

void Rigidbody::FieldChanged() {
  // state_ is declared after the watched fields, so it is built after them and destroyed before
  // them; the null test covers a call at such a time.
  if (state_ && state_->registered && state_->main) state_->world->impl_->Touch(*state_->main);
}

Vec3 Rigidbody::velocity() const { return FromBt(state_->bt->getLinearVelocity()); }

void Rigidbody::SetVelocity(const Vec3& v) {
  state_->bt->setLinearVelocity(ToBt(v));
  // Bullet does not wake a sleeping body when its velocity is set, so without this it would stay
  // where it is.
  if (!isKinematic) state_->bt->activate(true);
  FieldChanged();  // a moving body is no query collider
}

Vec3 Rigidbody::angularVelocity() const { return FromBt(state_->bt->getAngularVelocity()) * kDegPerRad; }

void Rigidbody::SetAngularVelocity(const Vec3& degreesPerSecond) {
  state_->bt->setAngularVelocity(ToBt(degreesPerSecond / kDegPerRad));
  if (!isKinematic) state_->bt->activate(true);
  FieldChanged();
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  // The field can change before the world applies it, so either flag is enough to ignore the push.
  if (isKinematic || state_->kinematic) return;
  btRigidBody& b = *state_->bt;
  const float m = mass > 0.f ? mass : 1.f;
  // With mass 2 and a push of 10, Impulse adds 5 to the velocity and VelocityChange adds 10, while
  // Force and Acceleration add 10 and 20 to the force Bullet uses in its next step.
  switch (mode) {
    case ForceMode::Force: b.applyCentralForce(ToBt(force)); break;
    case ForceMode::Acceleration: b.applyCentralForce(ToBt(force * m)); break;
    // Impulses use the field's mass, which may be newer than what Bullet was last given.
    case ForceMode::Impulse: b.setLinearVelocity(b.getLinearVelocity() + ToBt(force / m)); break;
    case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + ToBt(force)); break;
  }
  b.activate(true);
  FieldChanged();
}

void Rigidbody::AddExplosionForce(float force, const Vec3& position, float radius, float upwards, ForceMode mode) {
  if (isKinematic || state_->kinematic) return;
  const Vec3 here = state_->registered && state_->main && state_->main->inWorld
                        ? FromBt(state_->bt->getCenterOfMassPosition())
                        : transform().position();
  const float dist = glm::length(here - position);
  if (radius > 0.f && dist > radius) return;
  const float scale = radius > 0.f ? 1.f - dist / radius : 1.f;
  // Lowering the centre tilts the push upwards without changing the distance falloff.
  Vec3 dir = here - (position - Vec3(0.f, upwards, 0.f));
  const float len = glm::length(dir);
  // A body 3 units to the side with upwards 4 is pushed along (0.6, 0.8, 0); one with no direction
  // left goes straight up.
  dir = len > 1e-6f ? dir / len : kUp;
  AddForce(dir * (force * scale), mode);
}

void Rigidbody::WakeUp() {
  if (isKinematic || state_->kinematic) return;
  state_->bt->activate(true);
}

bool Rigidbody::IsSleeping() const {
  if (isKinematic) return false;
  return state_->bt->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::SetKinematic(bool kinematic) {
  isKinematic = kinematic;
  if (state_->registered && state_->world) state_->world->impl_->RefreshSettings(*this);
}

void Rigidbody::Teleport(const Vec3& position, const Quat& rotation) {
  transform().SetPosition(position);
  transform().SetRotation(rotation);
  state_->teleport = true;
  FieldChanged();  // the pose is pushed even if it did not change
}

}  // namespace vx
