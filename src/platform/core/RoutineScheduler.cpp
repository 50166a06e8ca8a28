/*
 * Drives the coroutines that belong to behaviours: resume one, arm the wait it leaves behind, test
 * that wait on later passes, resume again. Ended entries are marked dead and stay in place, so
 * indexes hold while a routine runs; RunReady drops them after its loop.
 */
#include "platform/core/RoutineScheduler.h"

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/core/Time.h"

namespace vx {

void RoutineScheduler::Add(Behaviour& owner, Routine::Handle h) {
  routines_.push_back(Entry{&owner, h});
  Resume(routines_.size() - 1);
}

void RoutineScheduler::Stop(const Behaviour& owner) {
  for (auto& r : routines_) {
    if (r.owner != &owner || r.dead) continue;
    r.dead = true;
    // A running coroutine must not be destroyed from within itself, so it is only marked dead;
    // Resume frees it when it next suspends.
    if (!r.running && r.handle) {
      r.handle.destroy();
      r.handle = {};
    }
  }
}

void RoutineScheduler::Clear() {
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
}

void RoutineScheduler::Arm(RoutineWait& w) {
  if (w.armed) return;
  w.armed = true;
  // Fixed once per wait: 2 seconds armed at game time 10 end at 12, however often Ready checks.
  if (w.kind == RoutineWait::Kind::GameSeconds) w.deadline = time_.time + w.seconds;
  if (w.kind == RoutineWait::Kind::RealSeconds) w.deadline = clock_.RealSeconds() + w.seconds;
}

bool RoutineScheduler::Ready(RoutineWait& w) {
  switch (w.kind) {
    case RoutineWait::Kind::NextFrame: return true;
    case RoutineWait::Kind::GameSeconds: return time_.time >= w.deadline;
    case RoutineWait::Kind::RealSeconds: return clock_.RealSeconds() >= w.deadline;
    // An empty predicate counts as already met.
    case RoutineWait::Kind::Until: return !w.predicate || w.predicate();
    case RoutineWait::Kind::Operation: return w.operation.done();
  }
  return true;
}

void RoutineScheduler::Resume(std::size_t index) {
  Routine::Handle h = routines_[index].handle;
  routines_[index].running = true;
  h.resume();
  // The vector may have grown while the routine ran.
  Entry& e = routines_[index];
  e.running = false;
  // A finished coroutine stays suspended at its final suspend point, so its frame has to be freed
  // here.
  if (e.dead || h.done()) {
    h.destroy();
    e.handle = {};
    e.dead = true;
    return;
  }
  Arm(h.promise().wait);
}

void RoutineScheduler::RunReady() {
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (routines_[i].dead || !routines_[i].handle) continue;
    if (Ready(routines_[i].handle.promise().wait)) Resume(i);
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const Entry& e) { return e.dead && !e.running; }),
                  routines_.end());
}

}  // namespace vx
