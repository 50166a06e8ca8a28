/*
 * Turns changes of enabled state and object activity into paired OnEnable and OnDisable calls.
 * UpdateLive compares the wanted state with live_ and acts only on a difference, while Behaviour's
 * overrides run Awake once, queue the behaviour for Start and enter or leave the scene's update
 * lists.
 */
#include "platform/core/Component.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace vx {

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  Scene::HookGuard guard(scene());
  UpdateLive();
}

bool Component::isActiveAndEnabled() const {
  return owner_ && enabled_ && owner_->activeInHierarchy() && !owner_->destroyed();
}

void Component::UpdateLive() {
  bool should = isActiveAndEnabled();
  if (should && !live_) {
    BeforeFirstEnable();
    should = isActiveAndEnabled();  // the creation hook may have switched the object off
    // Awake may itself have switched the object off and on, so a nested call has already gone
    // live; carrying on would run OnEnable twice.
    if (!should || live_) return;
    live_ = true;
    LiveChanged(true);
    OnEnable();
  } else if (!should && live_) {
    live_ = false;
    LiveChanged(false);
    OnDisable();
    AfterDisable();
  }
}

void Behaviour::BeforeFirstEnable() {
  if (awoken_) return;
  awoken_ = true;
  // Read before the push, since the old size is the index the new entry gets.
  startSlot_ = scene().pendingStart_.size();
  scene().pendingStart_.push_back(this);
  Awake();
}

void Behaviour::LiveChanged(bool live) {
  Scene& s = scene();
  if (live) {
    if (!noFixedUpdate_ && !inFixedUpdates_) s.fixedUpdates_.Add(this, order_);
    if (!noUpdate_ && !inUpdates_) s.updates_.Add(this, order_);
    inFixedUpdates_ = !noFixedUpdate_;
    inUpdates_ = !noUpdate_;
  } else {
    s.LeaveLoops(*this);
  }
}

void Behaviour::StartCoroutine(Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return;
  if (!isActiveAndEnabled()) {
    h.destroy();  // an inactive behaviour cannot run routines
    return;
  }
  scene().AddRoutine(*this, h);
}

void Behaviour::StopAllCoroutines() {
  if (owner_) scene().StopRoutines(*this);
}

void Behaviour::InvokeRepeating(std::string name, std::function<void()> action, double delay, double rate) {
  // The due time is absolute game time: at time 10 with a delay of 2, the first call is due at 12.
  invokes_.push_back(Invoke{std::move(name), std::move(action), scene().time().time + delay, rate});
  if (!inInvokers_) scene().invokers_.Add(this, order_);
  inInvokers_ = true;
}

// Empties the action but keeps the entry, so indices into invokes_ stay valid; IsInvoking counts
// an empty action as cancelled.
void Behaviour::CancelInvoke(const std::string& name) {
  for (auto& i : invokes_)
    if (i.name == name) i.action = nullptr;
}

bool Behaviour::IsInvoking(const std::string& name) const {
  return std::any_of(invokes_.begin(), invokes_.end(),
                     [&](const Invoke& i) { return i.name == name && i.action; });
}

}  // namespace vx
