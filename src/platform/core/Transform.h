#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace vx {

class GameObject;
class Transform;

// Told when a transform's hasChanged turns on and when its object's layer changes, so physics
// follows only the objects that did. A transform has at most one watcher.
class TransformWatcher {
 public:
  virtual void Changed(Transform& t) = 0;

 protected:
  ~TransformWatcher() = default;
};

// Set on any change of a transform or an ancestor; cleared by whoever consumes it (physics).
// Reads and writes as a bool; clearing it tells the transforms above that their subtree is no
// longer wholly flagged.
class ChangeFlag {
 public:
  explicit ChangeFlag(Transform& owner) : owner_(owner) {}
  ChangeFlag(const ChangeFlag&) = delete;
  operator bool() const { return on_; }
  ChangeFlag& operator=(bool on);
  ChangeFlag& operator=(const ChangeFlag& other) { return *this = static_cast<bool>(other); }

 private:
  friend class Transform;
  Transform& owner_;
  bool on_ = true;
};

// Position, rotation and scale relative to a parent, plus the ordered list of children.
// World values are cached and recomputed only after this transform or an ancestor changed.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }

  // Local pose.
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const { return QuatToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }

  // World pose.
  Vec3 position() const;
  const Quat& rotation() const;
  const Vec3& lossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  // Both at once, telling the children only once.
  void SetPositionAndRotation(const Vec3& p, const Quat& q);
  Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
  void SetEulerAngles(const Vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
  const Mat4& localToWorld() const;
  const Mat4& worldToLocal() const;

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 up() const { return rotation() * kUp; }
  Vec3 right() const { return rotation() * kRight; }

  void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }
  // Turns about the object's own axes, in degrees (z, then x, then y).
  void Rotate(const Vec3& eulerDegrees) { SetLocalRotation(localRotation_ * EulerToQuat(eulerDegrees)); }
  // Turns +z towards the target with +y as up.
  void LookAt(const Vec3& target, const Vec3& worldUp = kUp);

  // Hierarchy. With keepWorld the world pose is unchanged by the move.
  Transform* parent() const { return parent_; }
  void SetParent(Transform* newParent, bool keepWorld = true);
  const std::vector<Transform*>& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  Transform* GetChild(std::size_t i) const { return children_.at(i); }
  // Direct child with this name, or null.
  Transform* Find(std::string_view name) const;
  // Depth-first search of the whole subtree below this transform.
  Transform* FindDeep(std::string_view name) const;
  bool IsChildOf(const Transform& ancestor) const;
  std::size_t siblingIndex() const;

  ChangeFlag hasChanged{*this};

  TransformWatcher* watcher() const { return watcher_; }
  void SetWatcher(TransformWatcher* w) { watcher_ = w; }

 private:
  friend class ChangeFlag;
  friend class GameObject;
  void TellWatcher() {
    if (watcher_) watcher_->Changed(*this);
  }
  // Each world value is computed on first use after a change: most transforms are asked only
  // for one of them (a root's rotation needs no matrix).
  enum Stale : std::uint8_t { kMatrix = 1, kRotation = 2, kScale = 4, kInverse = 8, kAll = 15 };
  void MarkChanged();
  // Something below an ancestor is no longer stale and flagged: the ancestors must visit their
  // children again on their next change.
  void UnmarkAbove() const;

  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0.f};
  Quat localRotation_ = Identity();
  Vec3 localScale_{1.f};
  mutable Mat4 worldMatrix_{1.f};
  mutable Mat4 worldInverse_{1.f};
  mutable Quat worldRotation_ = Identity();
  mutable Vec3 worldScale_{1.f};
  mutable std::uint8_t stale_ = kAll;
  // Every transform below this one is stale and flagged changed, so a change here need not
  // walk them again (a character's two dozen outfit objects, mostly hidden, on every step).
  mutable bool belowMarked_ = false;
  TransformWatcher* watcher_ = nullptr;
};

// Physics clears every body's flag every step, mostly already off: only an edge costs a walk (an
// ancestor's subtree flag needs this one on, so with it off there is nothing above to clear).
inline ChangeFlag& ChangeFlag::operator=(bool on) {
  if (on == on_) return *this;
  if (!on) owner_.UnmarkAbove();
  on_ = on;
  if (on) owner_.TellWatcher();
  return *this;
}

}  // namespace vx
