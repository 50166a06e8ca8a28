#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace vx {

// Outside services post work from their own threads; the frame loop runs it on the main thread.
class MainThreadQueue {
 public:
  void Post(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(action));
  }
  // Runs everything posted before this call, in order; work posted meanwhile waits for the next frame.
  void Drain() {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(pending_);
    }
    for (auto& a : batch)
      if (a) a();
  }
  bool Empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
};

}  // namespace vx
