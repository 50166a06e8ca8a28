#pragma once
// A rigid body: the colliders on its object and on children without a body of their own move
// as one. Dynamic bodies are moved by the simulation and write their pose back to the transform;
// kinematic bodies follow their transform and push dynamic bodies where the layer table says
// Solid. Fields may be edited at any time: a write that changes one tells the world, which
// applies it before the next step.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Watched.h"

namespace vx {

class PhysicsWorld;

enum class ForceMode {
  Force,           // mass * distance / s^2, spread over the next step
  Acceleration,    // distance / s^2, spread over the next step, ignores mass
  Impulse,         // mass * distance / s, at once
  VelocityChange,  // distance / s, at once, ignores mass
};

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  Watched<bool, Rigidbody> isKinematic{*this, false};
  Watched<bool, Rigidbody> useGravity{*this, true};
  Watched<float, Rigidbody> mass{*this, 1.f};
  Watched<float, Rigidbody> drag{*this, 0.f};  // linear damping, per second
  Watched<float, Rigidbody> angularDrag{*this, 0.05f};
  // A dynamic body that enters the world at rest starts asleep and costs nothing until something
  // awake touches it (walls of boxes). Turn off for bodies that are dropped into place.
  bool startAsleep = true;

  // World-space velocities. Angular velocity is in degrees per second, like every engine angle.
  // For kinematic bodies these are what the last step derived from the transform's motion.
  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void SetAngularVelocity(const Vec3& degreesPerSecond);

  // Ignored by kinematic bodies. Wakes the body.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  // Pushes away from `position`, fading linearly to nothing at `radius` (0 = full force at any
  // distance); no effect beyond the radius. `upwards` lowers the centre of the explosion for the
  // direction only, which lifts the body more.
  void AddExplosionForce(float force, const Vec3& position, float radius, float upwards = 0.f,
                         ForceMode mode = ForceMode::Force);

  void WakeUp();
  bool IsSleeping() const;
  // Same as setting isKinematic, applied at once; a body turned dynamic wakes up.
  void SetKinematic(bool kinematic);
  // Moves a body to a new pose without implying any velocity (kinematic bodies otherwise derive
  // theirs from how far the transform moved during the step).
  void Teleport(const Vec3& position, const Quat& rotation);

  struct State;  // the world's bookkeeping

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  template <class, class>
  friend class Watched;
  void FieldChanged();  // also after a change of velocity or forces
  std::unique_ptr<State> state_;
};

}  // namespace vx
