#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace vx {

// An outside asynchronous operation a routine can wait for: whoever owns the work calls Complete().
class AsyncOperation {
 public:
  AsyncOperation() : state_(std::make_shared<State>()) {}
  void Complete() { state_->done = true; }
  bool done() const { return state_->done; }

 private:
  struct State {
    bool done = false;
  };
  std::shared_ptr<State> state_;
};

// What a suspended routine waits for; armed by the scene when it first sees the wait.
struct RoutineWait {
  enum class Kind { NextFrame, GameSeconds, RealSeconds, Until, Operation };
  Kind kind = Kind::NextFrame;
  double seconds = 0.0;
  double deadline = 0.0;
  bool armed = false;
  std::function<bool()> predicate;
  AsyncOperation operation;
};

// A delayed routine: a C++20 coroutine created suspended; it runs once a behaviour starts it and
// stops for good when that behaviour is deactivated or destroyed.
class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  bool valid() const { return static_cast<bool>(handle_); }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_{};
};

namespace detail {
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits this many seconds of game time (scaled by the time scale).
inline detail::WaitAwaiter WaitForSeconds(double s) {
  RoutineWait w;
  w.kind = RoutineWait::Kind::GameSeconds;
  w.seconds = s;
  return {std::move(w)};
}
// Waits this many seconds of real time, whatever the time scale.
inline detail::WaitAwaiter WaitForSecondsRealtime(double s) {
  RoutineWait w;
  w.kind = RoutineWait::Kind::RealSeconds;
  w.seconds = s;
  return {std::move(w)};
}
// Checked once a frame after the updates.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> pred) {
  RoutineWait w;
  w.kind = RoutineWait::Kind::Until;
  w.predicate = std::move(pred);
  return {std::move(w)};
}
inline detail::WaitAwaiter WaitFor(AsyncOperation op) {
  RoutineWait w;
  w.kind = RoutineWait::Kind::Operation;
  w.operation = std::move(op);
  return {std::move(w)};
}
inline detail::WaitAwaiter NextFrame() { return {RoutineWait{}}; }

}  // namespace vx
