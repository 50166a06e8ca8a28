/*
 * Attaches components and keeps the cached activeInHierarchy_ flag in step with the object's own
 * switch, its destroyed state and its parent. A change flows downwards: the object's components
 * hear of it first, then its children recompute from the fresh flag.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Scene.h"

namespace vx {

GameObject::GameObject(Scene& scene, std::string n) : name(std::move(n)), scene_(scene), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  scene_.Register(ref);
  Scene::HookGuard guard(scene_);
  // While a template is being built this is skipped; Scene::WakeTree calls it once the active
  // flags are settled.
  if (!scene_.constructing_) ref.UpdateLive();
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  Scene::HookGuard guard(scene_);
  RefreshActive();
}

void GameObject::OnParentChanged() {
  Scene::HookGuard guard(scene_);
  scene_.OnRootChanged(*this);
  RefreshActive();
}

void GameObject::RefreshActive() {
  const Transform* p = transform_.parent();
  const bool now = activeSelf_ && !destroyed_ && (!p || p->gameObject().activeInHierarchy_);
  // An unchanged result ends the walk: under an inactive parent, SetActive(true) still gives false
  // and touches nothing below.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (!scene_.constructing_) {
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->UpdateLive();
  }
  // Copy: a callback may reparent children.
  const auto kids = transform_.children();
  for (Transform* c : kids) c->gameObject().RefreshActive();
}

bool GameObject::destroyPending() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (t->gameObject().destroyPending_) return true;
  return false;
}

}  // namespace vx
