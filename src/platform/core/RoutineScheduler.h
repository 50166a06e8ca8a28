#pragma once
// The behaviours' routines: each runs at once until its first wait, then resumes in a later frame
// once what it waits for has come (the next frame, game or real seconds, a condition, an outside
// operation), in the order the routines were started.
#include <cstddef>
#include <vector>

#include "platform/core/Routine.h"

namespace vx {

class Behaviour;
class Clock;
struct Time;

class RoutineScheduler {
 public:
  // Waits count on `time` (game seconds) and `clock` (real seconds).
  RoutineScheduler(const Time& time, const Clock& clock) : time_(time), clock_(clock) {}
  ~RoutineScheduler() { Clear(); }
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  void Add(Behaviour& owner, Routine::Handle h);
  // Every routine of the owner ends for good; one that is running ends when it next suspends.
  void Stop(const Behaviour& owner);
  // Resumes each routine whose wait is over; routines started meanwhile wait for the next call.
  void RunReady();
  // Destroys every routine at once.
  void Clear();

 private:
  struct Entry {
    Behaviour* owner;
    Routine::Handle handle;
    bool dead = false;
    bool running = false;
  };
  void Arm(RoutineWait& w);
  bool Ready(RoutineWait& w);
  void Resume(std::size_t index);

  const Time& time_;
  const Clock& clock_;
  std::vector<Entry> routines_;
};

}  // namespace vx
