#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Routine.h"

namespace vx {

class GameObject;
class Transform;
class Scene;
class Collider;

// A physical contact delivered to both objects' behaviours.
struct Collision {
  GameObject* gameObject = nullptr;  // the other object
  Collider* collider = nullptr;      // the other collider
  Vec3 point{0.f};
};

// Anything attached to an object. Enabled components of an active object receive OnEnable;
// they receive OnDisable when either goes off, and OnDestroy once before they are freed.
class Component {
 public:
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Scene& scene() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled, on an object active in the hierarchy, and not destroyed.
  bool isActiveAndEnabled() const;

 protected:
  Component() = default;
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 protected:
  GameObject* owner_ = nullptr;

 private:
  friend class GameObject;
  friend class Scene;
  // Called by the object as its effective state changes; runs the hooks exactly once per edge.
  void UpdateLive();
  virtual void BeforeFirstEnable() {}
  virtual void AfterDisable() {}
  virtual void LiveChanged(bool /*live*/) {}

  bool enabled_ = true;
  bool live_ = false;  // OnEnable has run without a matching OnDisable
};

// A game behaviour: the engine calls it at creation (Awake), before its first update (Start),
// every frame (Update), every physics step (FixedUpdate) and on contacts and pointer presses.
class Behaviour : public Component {
 public:
  // Starts a routine now (it runs until its first wait); it belongs to this behaviour.
  void StartCoroutine(Routine routine);
  void StopAllCoroutines();
  // Calls `action` after `delay` seconds of game time and then every `rate` seconds; `name`
  // identifies it for CancelInvoke.
  void InvokeRepeating(std::string name, std::function<void()> action, double delay, double rate);
  void CancelInvoke(const std::string& name);
  bool IsInvoking(const std::string& name) const;

  virtual void Awake() {}
  virtual void Start() {}
  // The empty defaults note that they ran, so the frame loop stops calling behaviours that have
  // nothing to do each frame. An override must not call them.
  virtual void Update() { noUpdate_ = true; }
  virtual void FixedUpdate() { noFixedUpdate_ = true; }
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnPointerDown() {}
  virtual void OnPointerHeld() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  bool started() const { return started_; }

 private:
  friend class Scene;
  void BeforeFirstEnable() override;
  void AfterDisable() override { StopAllCoroutines(); }
  void LiveChanged(bool live) override;
  struct Invoke {
    std::string name;
    std::function<void()> action;
    double next = 0.0;
    double rate = 0.0;
  };
  bool awoken_ = false;
  bool started_ = false;
  bool noUpdate_ = false;
  bool noFixedUpdate_ = false;
  bool inFixedUpdates_ = false;  // in the scene's lists, so leaving costs no search otherwise
  bool inUpdates_ = false;
  bool inInvokers_ = false;
  std::uint64_t order_ = 0;  // creation order, for the scene's lists
  // Where this behaviour sits in the scene's lists (kNoSlot: not in it), so a destroy can clear
  // its entry without a search.
  static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
  std::size_t sceneSlot_ = kNoSlot;
  std::size_t startSlot_ = kNoSlot;
  std::vector<Invoke> invokes_;
};

}  // namespace vx
