#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/AppSettings.h"
#include "platform/core/BehaviourList.h"
#include "platform/core/SceneCamera.h"
#include "platform/core/Clock.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/PointerDispatch.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Time.h"

namespace vx {

// A function that builds an object tree in the scene and returns its root.
using Template = std::function<GameObject*(Scene&)>;

// What the physics module provides to the frame loop. The core never sees Bullet.
class PhysicsStepper {
 public:
  virtual ~PhysicsStepper() = default;
  // One fixed step: sync moved colliders, simulate, write dynamic poses back, deliver enter events.
  virtual void Step(float dt) = 0;
  // The object whose collider the ray hits first, or null.
  virtual GameObject* Raycast(const Ray& ray, float maxDistance) = 0;
};

// Extra work the frame loop runs at fixed places (render, UI routing); registered by backends.
struct FrameHooks {
  // Returns true when a screen widget takes the press at this pixel, so colliders do not see it.
  std::function<bool(Vec2)> pointerTakenByUi;
  std::function<void()> render;
};

// The world: every object, the frame loop, time, input, the shared random generator.
class Scene {
 public:
  explicit Scene(std::shared_ptr<Clock> clock = nullptr, std::uint64_t seed = 1);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Objects.
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // Builds the template at this world pose; every active behaviour in it is woken at once.
  GameObject* Instantiate(const Template& t, const Vec3& position = Vec3(0.f), const Quat& rotation = Identity(),
                          Transform* parent = nullptr);
  // Destroyed with its children at the end of the frame (at once when no frame is running).
  void Destroy(GameObject* obj);
  // The first active object with this name, searching roots first, then deeper.
  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> roots() const;
  std::size_t objectCount() const { return objects_.size(); }
  template <class F>
  void ForEachObject(F&& f) const {
    for (const auto& o : objects_)
      if (o) f(*o);
  }

  // One frame of realDt real seconds: input, fixed steps, pointer callbacks, updates, routines,
  // the main-thread queue, render, deferred destroys.
  void Frame(double realDt);
  // Runs frames of dt real seconds until `seconds` of game time have passed.
  void RunFor(double gameSeconds, double realDt = 1.0 / 60.0);
  // The fixed steps count afresh from here: game time that no step has taken yet (less than a
  // step) is dropped; inside a step, that step counts as taken. A game does this where a level
  // begins, so that the level's steps fall on the same frames whatever came before.
  void RestartFixedSteps() { accumulator_ = time_.inFixedStep ? time_.fixedDeltaTime : 0.0; }

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Clock& clock() const { return *clock_; }
  Input& input() { return input_; }
  Random& random() { return random_; }
  MainThreadQueue& mainThread() { return mainThread_; }
  AppSettings& appSettings() { return appSettings_; }
  FrameHooks& hooks() { return hooks_; }

  void SetPhysics(std::unique_ptr<PhysicsStepper> p) { physics_ = std::move(p); }
  PhysicsStepper* physics() const { return physics_.get(); }
  void SetMainCamera(SceneCamera* c) { mainCamera_ = c; }
  SceneCamera* mainCamera() const { return mainCamera_; }
  Vec2 screenSize() const { return screen_; }
  void SetScreenSize(Vec2 s) { screen_ = s; }

  // Application lifecycle, from the backend.
  void NotifyPause(bool paused);
  void NotifyQuit();
  // Listeners outside the behaviour world (the preference store) hear the same notifications.
  void AddLifecycleListener(std::function<void(bool paused, bool quitting)> f) { lifecycle_.push_back(std::move(f)); }

  // Held around engine calls that run behaviour callbacks (activation, new components, waking
  // templates): a callback may destroy objects the call is still walking, so outside a frame
  // those destroys wait until the outermost call returns.
  class HookGuard {
   public:
    explicit HookGuard(Scene& s) : s_(s) { ++s_.hookDepth_; }
    ~HookGuard() {
      if (--s_.hookDepth_ == 0 && !s_.inFrame_) s_.FlushDestroys();
    }
    HookGuard(const HookGuard&) = delete;
    HookGuard& operator=(const HookGuard&) = delete;

   private:
    Scene& s_;
  };

  // Internal: the behaviours' routines (Behaviour::StartCoroutine, StopAllCoroutines).
  void AddRoutine(Behaviour& owner, Routine::Handle h) { routines_.Add(owner, h); }
  void StopRoutines(const Behaviour& owner) { routines_.Stop(owner); }

 private:
  friend class GameObject;
  friend class Component;
  friend class Behaviour;
  void Register(Component& c);
  void OnRootChanged(GameObject& obj);
  void WakeTree(GameObject& root);
  void WakeStrays(GameObject* root);
  void RunPendingStarts();
  void FixedStep();
  void RunInvokes();
  void FlushDestroys();
  void DestroyNow(GameObject& obj);
  void SweepBehaviours();
  // Takes a behaviour out of the step and frame loops (not the invoke loop).
  void LeaveLoops(Behaviour& b);

  std::shared_ptr<Clock> clock_;
  Time time_;
  Input input_;
  Random random_;
  MainThreadQueue mainThread_;
  AppSettings appSettings_;
  FrameHooks hooks_;
  std::unique_ptr<PhysicsStepper> physics_;
  SceneCamera* mainCamera_ = nullptr;
  Vec2 screen_{1080.f, 1920.f};

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;  // in the order they became roots
  std::vector<Behaviour*> behaviours_;  // creation order; null where destroyed
  // What each loop visits: live behaviours with a step or frame update, and those with invokes.
  BehaviourList fixedUpdates_;
  BehaviourList updates_;
  BehaviourList invokers_;
  std::uint64_t nextOrder_ = 1;
  std::vector<Behaviour*> pendingStart_;
  std::vector<GameObject*> pendingDestroy_;
  std::vector<GameObject*> built_;  // objects created by the templates being built; null once destroyed
  RoutineScheduler routines_{time_, *clock_};
  std::vector<std::function<void(bool, bool)>> lifecycle_;
  PointerDispatch pointer_;
  std::uint64_t nextId_ = 1;
  int constructing_ = 0;
  bool inFrame_ = false;
  // Depth of engine calls that run callbacks outside a frame; destroys wait until it is back at 0.
  int hookDepth_ = 0;
  bool behavioursDirty_ = false;
  double accumulator_ = 0.0;
  double lastReal_ = 0.0;
};

}  // namespace vx
