/*
 * Keeps a tree of local poses and derives world values from it lazily. Setters write local values
 * and call MarkChanged, which makes the subtree's cached world values stale; getters recompute one
 * value by recursing through the parents, then clear its stale bit. World setters first convert
 * into the parent's space. A getter that freshens a cache must call UnmarkAbove, or a later change
 * higher up would skip this transform and leave it outdated.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace vx {

void Transform::MarkChanged() {
  if (!hasChanged.on_) {
    hasChanged.on_ = true;
    TellWatcher();  // only on the edge: until the flag is consumed the watcher already knows
  }
  // Done before the early return: a getter here clears belowMarked_ only on the ancestors, so this
  // transform can hold fresh caches while everything below it is still marked.
  stale_ = kAll;
  if (belowMarked_) return;
  for (Transform* c : children_) c->MarkChanged();
  belowMarked_ = true;
}

void Transform::UnmarkAbove() const {
  // Marking sets the flag on a whole subtree, so an ancestor without it has none above it either.
  for (Transform* a = parent_; a && a->belowMarked_; a = a->parent_) a->belowMarked_ = false;
}

// A set to the value already held changes nothing: the subtree keeps its cached world values
// and physics is not told of a move.
void Transform::SetLocalPosition(const Vec3& p) {
  if (p == localPosition_) return;
  localPosition_ = p;
  MarkChanged();
}
void Transform::SetLocalRotation(const Quat& q) {
  if (q == localRotation_) return;
  localRotation_ = glm::normalize(q);
  MarkChanged();
}
void Transform::SetLocalScale(const Vec3& s) {
  if (s == localScale_) return;
  localScale_ = s;
  MarkChanged();
}

const Mat4& Transform::localToWorld() const {
  if (stale_ & kMatrix) {
    UnmarkAbove();
    const Mat4 m = glm::translate(Mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                   glm::scale(Mat4(1.f), localScale_);
    worldMatrix_ = parent_ ? parent_->localToWorld() * m : m;
    stale_ &= ~kMatrix;
  }
  return worldMatrix_;
}

const Mat4& Transform::worldToLocal() const {
  if (stale_ & kInverse) {
    UnmarkAbove();
    worldInverse_ = glm::inverse(localToWorld());
    stale_ &= ~kInverse;
  }
  return worldInverse_;
}

const Quat& Transform::rotation() const {
  if (!parent_) return localRotation_;
  if (stale_ & kRotation) {
    UnmarkAbove();
    worldRotation_ = parent_->rotation() * localRotation_;
    stale_ &= ~kRotation;
  }
  return worldRotation_;
}

const Vec3& Transform::lossyScale() const {
  if (!parent_) return localScale_;
  if (stale_ & kScale) {
    UnmarkAbove();
    // Multiplied axis by axis, ignoring rotation: under a parent scaled (2, 1, 1), a child of
    // scale 1 turned 90 degrees about z still reports (2, 1, 1).
    worldScale_ = parent_->lossyScale() * localScale_;
    stale_ &= ~kScale;
  }
  return worldScale_;
}

Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  return Vec3(parent_->localToWorld() * Vec4(localPosition_, 1.f));
}

void Transform::SetPosition(const Vec3& p) {
  if (!parent_) {
    SetLocalPosition(p);
    return;
  }
  SetLocalPosition(Vec3(parent_->worldToLocal() * Vec4(p, 1.f)));
}

void Transform::SetRotation(const Quat& q) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  const Quat r = parent_ ? glm::inverse(parent_->rotation()) * q : q;
  const Vec3 at = parent_ ? Vec3(parent_->worldToLocal() * Vec4(p, 1.f)) : p;
  if (r == localRotation_ && at == localPosition_) return;
  localRotation_ = glm::normalize(r);
  localPosition_ = at;
  MarkChanged();
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
  const Vec3 d = target - position();
  if (glm::length(d) < 1e-6f) return;
  SetRotation(LookRotation(d, worldUp));
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
  if (newParent == parent_ || newParent == this) return;
  if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
  // Read before relinking, since these getters go through parent_.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorld) {
    const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.f);
    // World scale 6 under a parent scale of 2 becomes 3; on an axis where the parent's scale is 0
    // the world number is kept, avoiding a division by zero.
    localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z);
    SetRotation(wr);
    SetPosition(wp);
  }
  // Needed even if the setters above found nothing to change: localScale_ was written directly,
  // and a new parent whose belowMarked_ is set relies on this whole subtree being stale.
  MarkChanged();
  owner_.OnParentChanged();
}

Transform* Transform::Find(std::string_view name) const {
  for (Transform* c : children_)
    if (c->owner_.name == name) return c;
  return nullptr;
}

// A match under an earlier child wins over a later direct child, unlike Find, which looks only one
// level down.
Transform* Transform::FindDeep(std::string_view name) const {
  for (Transform* c : children_) {
    if (c->owner_.name == name) return c;
    if (Transform* t = c->FindDeep(name)) return t;
  }
  return nullptr;
}

// The walk starts at this transform, so a transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

std::size_t Transform::siblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  return static_cast<std::size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

}  // namespace vx
