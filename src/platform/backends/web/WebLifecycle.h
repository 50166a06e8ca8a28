#pragma once
// The page's lifecycle as the app's: a hidden tab or a page being left is the background (save,
// pause), visible again is the foreground.
#include <functional>

namespace vx {

class WebLifecycle {
 public:
  WebLifecycle();
  ~WebLifecycle();
  WebLifecycle(const WebLifecycle&) = delete;
  WebLifecycle& operator=(const WebLifecycle&) = delete;

  bool inBackground() const { return background_; }

  std::function<void()> onBackground;
  std::function<void()> onForeground;

  // From the page's events.
  void Hidden();
  void Shown();

 private:
  bool background_ = false;
};

}  // namespace vx
