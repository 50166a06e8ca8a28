#include "platform/core/Scene.h"

#include <algorithm>
#include <deque>

namespace vx {

Scene::Scene(std::shared_ptr<Clock> clock, std::uint64_t seed)
    : clock_(clock ? std::move(clock) : std::make_shared<VirtualClock>()), random_(seed) {
  lastReal_ = clock_->RealSeconds();
}

Scene::~Scene() {
  // Tear down roots first so that OnDisable/OnDestroy see a consistent tree.
  inFrame_ = false;
  while (!roots_.empty()) DestroyNow(*roots_.back());
  routines_.Clear();
}

// A new object starts as a root and is reparented afterwards. Its slot_ is its index in objects_,
// which DestroyNow relies on to remove it without a search.
GameObject& Scene::CreateObject(std::string name, Transform* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& ref = *obj;
  ref.id_ = nextId_++;
  ref.slot_ = objects_.size();
  objects_.push_back(std::move(obj));
  roots_.push_back(&ref);
  if (constructing_) built_.push_back(&ref);
  if (parent) ref.transform().SetParent(parent, false);
  return ref;
}

void Scene::OnRootChanged(GameObject& obj) {
  const bool isRoot = obj.transform().parent() == nullptr;
  auto it = std::find(roots_.begin(), roots_.end(), &obj);
  if (isRoot && it == roots_.end()) roots_.push_back(&obj);
  if (!isRoot && it != roots_.end()) roots_.erase(it);
}

// Templates may call Instantiate themselves. The constructing_ count lets inner calls only build
// and place their objects; the outermost call wakes everything, after the pose and parent are set,
// so wake callbacks see the final placement.
GameObject* Scene::Instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent) {
  HookGuard guard(*this);
  ++constructing_;
  GameObject* root = t ? t(*this) : nullptr;
  --constructing_;
  if (root) {
    root->transform().SetPosition(position);
    root->transform().SetRotation(rotation);
    if (parent) root->transform().SetParent(parent, true);
  }
  if (!constructing_) {
    if (root) WakeTree(*root);
    WakeStrays(root);
  }
  return root;
}

void Scene::WakeStrays(GameObject* root) {
  // A template may build objects outside the tree it returns (a nested template placed as its
  // own root); they wake too. Index loop: wake callbacks may build or destroy objects.
  for (std::size_t i = 0; i < built_.size(); ++i) {
    GameObject* o = built_[i];
    // Entries are null once destroyed, and objects under root were already woken by the caller.
    if (!o || (root && o->transform().IsChildOf(root->transform()))) continue;
    WakeTree(*o);
  }
  built_.clear();
}

void Scene::WakeTree(GameObject& root) {
  // Active flags were frozen while the tree was built; settle them, then wake parent first.
  std::vector<GameObject*> order;
  // Breadth-first order puts each parent ahead of its children, so the next loop can read a
  // parent's activeInHierarchy_ after it is settled. All flags are settled before the first
  // callback runs.
  std::deque<GameObject*> q{&root};
  while (!q.empty()) {
    GameObject* o = q.front();
    q.pop_front();
    order.push_back(o);
    for (Transform* c : o->transform().children()) q.push_back(&c->gameObject());
  }
  for (GameObject* o : order) {
    const Transform* p = o->transform().parent();
    o->activeInHierarchy_ = o->activeSelf_ && !o->destroyed_ && (!p || p->gameObject().activeInHierarchy_);
  }
  for (GameObject* o : order)
    for (std::size_t i = 0; i < o->components_.size(); ++i) o->components_[i]->UpdateLive();
}

// Only behaviours are tracked here. The rising order_ is their key in the loop lists, while
// sceneSlot_ is an index that changes when the list is packed.
void Scene::Register(Component& c) {
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    b->sceneSlot_ = behaviours_.size();
    b->order_ = nextOrder_++;
    behaviours_.push_back(b);
  }
}

// Null and repeated requests are ignored, so an object enters the queue at most once.
void Scene::Destroy(GameObject* obj) {
  if (!obj || obj->destroyed_ || obj->destroyPending_) return;
  // Outside a frame and outside any callback nothing can still be using the object.
  if (!inFrame_ && hookDepth_ == 0) {
    DestroyNow(*obj);
    return;
  }
  obj->destroyPending_ = true;
  pendingDestroy_.push_back(obj);
}

void Scene::DestroyNow(GameObject& obj) {
  if (obj.destroyed_) return;
  // Post-order: children go first, each losing its callbacks before it is freed.
  std::vector<GameObject*> order;
  std::vector<GameObject*> stack{&obj};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    order.push_back(o);
    for (Transform* c : o->transform().children()) stack.push_back(&c->gameObject());
  }
  for (GameObject* o : order) o->destroyed_ = true;
  for (GameObject*& b : built_)
    if (b && b->destroyed_) b = nullptr;
  for (GameObject* o : order) {
    o->activeInHierarchy_ = false;
    for (std::size_t i = 0; i < o->components_.size(); ++i) o->components_[i]->UpdateLive();
  }
  obj.transform().SetParent(nullptr, true);
  // A behaviour's entry is found through its slot (a search would make rebuilding a scene,
  // which destroys thousands at once, quadratic); it is searched for only if the slot is stale.
  auto clearSlot = [](std::vector<Behaviour*>& list, Behaviour* b, std::size_t& slot) {
    if (slot == Behaviour::kNoSlot) return;
    if (slot < list.size() && list[slot] == b)
      list[slot] = nullptr;
    else
      std::replace(list.begin(), list.end(), b, static_cast<Behaviour*>(nullptr));
    slot = Behaviour::kNoSlot;
  };
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    GameObject* o = *it;
    for (auto& c : o->components_) {
      c->OnDestroy();
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        routines_.Stop(*b);
        LeaveLoops(*b);
        if (b->inInvokers_) invokers_.Remove(b->order_);
        b->inInvokers_ = false;
        clearSlot(behaviours_, b, b->sceneSlot_);
        clearSlot(pendingStart_, b, b->startSlot_);
        behavioursDirty_ = true;
      }
      if (mainCamera_ && c.get() == mainCamera_) mainCamera_ = nullptr;
    }
    pointer_.Forget(o);
  }
  auto rit = std::find(roots_.begin(), roots_.end(), &obj);
  if (rit != roots_.end()) roots_.erase(rit);
  // Free children before parents; swap-remove keeps the table dense.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    GameObject* o = *it;
    const std::size_t slot = o->slot_;
    if (slot != objects_.size() - 1) {
      std::swap(objects_[slot], objects_.back());
      objects_[slot]->slot_ = slot;
    }
    objects_.pop_back();
  }
}

// Breadth-first over the roots in list order. An inactive object is skipped together with
// everything below it.
GameObject* Scene::Find(std::string_view name) const {
  std::deque<GameObject*> q(roots_.begin(), roots_.end());
  while (!q.empty()) {
    GameObject* o = q.front();
    q.pop_front();
    if (!o->activeInHierarchy_) continue;
    if (o->name == name) return o;
    for (Transform* c : o->transform().children()) q.push_back(&c->gameObject());
  }
  return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
  std::deque<GameObject*> q(roots_.begin(), roots_.end());
  while (!q.empty()) {
    GameObject* o = q.front();
    q.pop_front();
    if (!o->activeInHierarchy_) continue;
    if (o->tag == tag) return o;
    for (Transform* c : o->transform().children()) q.push_back(&c->gameObject());
  }
  return nullptr;
}

std::vector<GameObject*> Scene::roots() const { return roots_; }

void Scene::RunPendingStarts() {
  // Start may create objects whose behaviours join the list; keep going until it is empty.
  std::size_t i = 0;
  std::vector<Behaviour*> later;
  while (i < pendingStart_.size()) {
    Behaviour* b = pendingStart_[i++];
    if (!b) continue;
    if (!b->isActiveAndEnabled()) {
      b->startSlot_ = later.size();
      later.push_back(b);  // starts when it is first active at a frame
      continue;
    }
    // The slot and flag are settled before Start runs, so the behaviour already counts as started
    // inside its own callback.
    b->startSlot_ = Behaviour::kNoSlot;
    b->started_ = true;
    b->Start();
  }
  pendingStart_ = std::move(later);
}

// Starts run first so that a new behaviour gets Start before its first FixedUpdate. Physics then
// simulates what the updates set, and fixedTime moves on only after that. The frame's own
// deltaTime is put back at the end.
void Scene::FixedStep() {
  // Inside a physics step the frame length is the step length, as behaviours expect.
  const float frameDelta = time_.deltaTime;
  time_.deltaTime = time_.fixedDeltaTime;
  time_.inFixedStep = true;
  RunPendingStarts();
  // The lists hold live behaviours only; an entry goes live or dead with its behaviour's
  // OnEnable and OnDisable, so the flag says what isActiveAndEnabled would.
  fixedUpdates_.ForEach(nextOrder_, [this](Behaviour* b) {
    if (!b->started_ || !b->live_) return;
    b->FixedUpdate();
    // A behaviour with noFixedUpdate_ set after its call leaves the list, so later steps do not
    // visit it.
    if (b->noFixedUpdate_ && b->inFixedUpdates_) {
      fixedUpdates_.Remove(b->order_);
      b->inFixedUpdates_ = false;
    }
  });
  if (physics_) physics_->Step(time_.fixedDeltaTime);
  time_.fixedTime += time_.fixedDeltaTime;
  ++time_.fixedStepCount;
  time_.inFixedStep = false;
  time_.deltaTime = frameDelta;
}

void Scene::RunInvokes() {
  invokers_.ForEach(nextOrder_, [this](Behaviour* b) {
    // Kept as a copy because an action may destroy the behaviour, after which b must not be read.
    const std::uint64_t order = b->order_;
    if (!b->isActiveAndEnabled()) return;
    for (std::size_t k = 0; k < b->invokes_.size(); ++k) {
      while (b->invokes_[k].action && time_.time >= b->invokes_[k].next) {
        auto action = b->invokes_[k].action;  // the call may cancel or add invokes
        // Adding the rate to the due time, not to the current time, avoids drift and catches up on
        // missed calls. With next 1.0, rate 0.5 and time 2.1 it runs for 1.0, 1.5 and 2.0, leaving
        // 2.5. Without a positive rate, next moves out of reach.
        b->invokes_[k].next += b->invokes_[k].rate > 0 ? b->invokes_[k].rate : 1e300;
        action();
        if (!invokers_.Contains(order)) return;  // destroyed meanwhile
      }
    }
    std::erase_if(b->invokes_, [](const Behaviour::Invoke& v) { return !v.action; });
    if (b->invokes_.empty()) {
      invokers_.Remove(order);
      b->inInvokers_ = false;
    }
  });
}

void Scene::FlushDestroys() {
  // Destroy callbacks may queue more destroys.
  while (!pendingDestroy_.empty()) {
    auto batch = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    // An object whose ancestor is also in the batch goes with that ancestor.
    std::vector<GameObject*> tops;
    for (GameObject* o : batch) {
      bool covered = false;
      // Destroying an ancestor frees this object too, so keeping both in tops would leave a
      // dangling pointer for the second DestroyNow.
      for (const Transform* t = o->transform().parent(); t && !covered; t = t->parent())
        covered = t->gameObject().destroyPending_;
      if (!covered) tops.push_back(o);
    }
    for (GameObject* o : tops) DestroyNow(*o);
  }
}

void Scene::LeaveLoops(Behaviour& b) {
  if (b.inFixedUpdates_) fixedUpdates_.Remove(b.order_);
  if (b.inUpdates_) updates_.Remove(b.order_);
  b.inFixedUpdates_ = b.inUpdates_ = false;
}

// Runs at the end of a frame, when no loop is walking these lists. Packing shifts the entries, so
// both kinds of slot are renumbered; the dirty flag skips this when no behaviour was destroyed.
void Scene::SweepBehaviours() {
  fixedUpdates_.Compact();
  updates_.Compact();
  invokers_.Compact();
  if (!behavioursDirty_) return;
  std::erase(behaviours_, nullptr);
  std::erase(pendingStart_, nullptr);
  for (std::size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->sceneSlot_ = i;
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) pendingStart_[i]->startSlot_ = i;
  behavioursDirty_ = false;
}

void Scene::Frame(double realDt) {
  inFrame_ = true;
  if (auto* v = dynamic_cast<VirtualClock*>(clock_.get())) v->Advance(realDt);
  const double real = clock_->RealSeconds();
  time_.unscaledDeltaTime = static_cast<float>(realDt);
  time_.realtimeSinceStartup = real;
  lastReal_ = real;
  const float scaled = std::min(static_cast<float>(realDt) * time_.timeScale, time_.maximumDeltaTime);
  time_.deltaTime = scaled;
  time_.time += scaled;
  ++time_.frameCount;

  input_.BeginFrame();
  accumulator_ += scaled;
  // A little slack so that float rounding does not drop a step.
  while (accumulator_ + 1e-7 >= time_.fixedDeltaTime) {
    FixedStep();
    accumulator_ -= time_.fixedDeltaTime;
  }
  pointer_.Dispatch({input_, hooks_.pointerTakenByUi, physics_.get(), mainCamera_, screen_});
  RunPendingStarts();
  updates_.ForEach(nextOrder_, [this](Behaviour* b) {
    if (!b->started_ || !b->live_) return;
    b->Update();
    if (b->noUpdate_ && b->inUpdates_) {
      updates_.Remove(b->order_);
      b->inUpdates_ = false;
    }
  });
  routines_.RunReady();
  RunInvokes();
  mainThread_.Drain();
  if (hooks_.render) hooks_.render();
  FlushDestroys();
  SweepBehaviours();
  inFrame_ = false;
}

void Scene::RunFor(double gameSeconds, double realDt) {
  const double end = time_.time + gameSeconds;
  // The small slack avoids an extra frame when rounding leaves the time just short of the end.
  while (time_.time + 1e-9 < end) {
    const double before = time_.time;
    Frame(realDt);
    if (time_.time <= before) break;  // time scale 0: game time would never get there
  }
}

// The count is taken first, so behaviours created by these callbacks are not notified. The guard
// holds back destroys until the outside listeners have been called too.
void Scene::NotifyPause(bool paused) {
  HookGuard guard(*this);
  const std::size_t n = behaviours_.size();
  for (std::size_t i = 0; i < n; ++i)
    if (Behaviour* b = behaviours_[i]; b && b->isActiveAndEnabled()) b->OnApplicationPause(paused);
  for (auto& f : lifecycle_) f(paused, false);
}

void Scene::NotifyQuit() {
  HookGuard guard(*this);
  const std::size_t n = behaviours_.size();
  for (std::size_t i = 0; i < n; ++i)
    if (Behaviour* b = behaviours_[i]; b && b->isActiveAndEnabled()) b->OnApplicationQuit();
  // Listeners share one signature for both events; quitting is passed as not paused.
  for (auto& f : lifecycle_) f(false, true);
}

}  // namespace vx
