#pragma once
// Desktop window: GLFW with a GL 3.3 core context and the mouse as the one pointer.
// Knows nothing of the game; the frame loop polls it and wires the hooks.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Input.h"
#include "platform/render/scene/RenderMath.h"

struct GLFWwindow;

namespace vx {

struct WindowOptions {
  int width = 540;  // window size in screen units; portrait by default
  int height = 960;
  std::string title = "Vexa";
  bool resizable = true;
  bool vsync = false;
  bool visible = true;
};

// The primary pointer in framebuffer pixels, origin at the bottom-left.
struct PointerState {
  glm::vec2 position{0.f};
  bool held = false;      // button down now
  bool pressed = false;   // went down since the previous PollEvents
  bool released = false;  // went up since the previous PollEvents
  bool inside = false;    // cursor over the window
};

class DesktopWindow {
 public:
  // Null with a reason when there is no display or no GL 3.3 core.
  static std::unique_ptr<DesktopWindow> Create(const WindowOptions& options = {}, std::string* error = nullptr);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Processes window events and refreshes the pointer; call once per frame.
  void PollEvents();
  void SwapBuffers();
  void MakeCurrent();
  void SetVsync(bool on);

  bool ShouldClose() const;
  void RequestClose();
  // Lets an onCloseRequested hook keep the window open.
  void CancelClose();

  int FramebufferWidth() const { return fbWidth_; }
  int FramebufferHeight() const { return fbHeight_; }
  int WindowWidth() const { return winWidth_; }
  int WindowHeight() const { return winHeight_; }
  const PointerState& Pointer() const { return pointer_; }
  double TimeSeconds() const;

  // For Renderer::Init.
  static void* GetProcAddress(const char* name);

  // Hooks; all run on the main thread inside PollEvents.
  std::function<void()> onBackground;  // iconified or lost focus
  std::function<void()> onForeground;  // visible and focused again
  std::function<void()> onCloseRequested;
  std::function<void(int, int)> onFramebufferResize;
  // Escape (also Backspace, as Back) or Space went down.
  std::function<void(Key)> onKeyPressed;

  // Maps a cursor position in window units (origin top-left) to framebuffer pixels (origin bottom-left).
  static glm::vec2 WindowToPixel(double x, double y, int winW, int winH, int fbW, int fbH);

 private:
  DesktopWindow() = default;
  void UpdateBackground();
  static DesktopWindow* From(GLFWwindow* w);

  GLFWwindow* window_ = nullptr;
  int fbWidth_ = 0, fbHeight_ = 0, winWidth_ = 0, winHeight_ = 0;
  bool iconified_ = false, focused_ = true, background_ = false;
  PointerState pointer_;
};

}  // namespace vx
