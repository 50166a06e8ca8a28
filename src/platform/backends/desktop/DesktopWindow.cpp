/*
 * Wraps a GLFW window and turns its callbacks into stored state and hooks. Create starts GLFW with
 * the first window, and the destructor shuts it down with the last. GLFW hands its callbacks only
 * the raw window, so they find their object through the window's user pointer. PollEvents runs
 * them once per frame, and they update the sizes, the pointer and the background state before the
 * frame reads them.
 */
#include "platform/backends/desktop/DesktopWindow.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <utility>

namespace vx {
namespace {

// Open windows; GLFW is initialised and terminated only while this is 0.
int gWindows = 0;
std::string gLastError;

void OnGlfwError(int code, const char* text) { gLastError = std::to_string(code) + ": " + (text ? text : ""); }

}  // namespace

// With a 540x960 window on a 1080x1920 framebuffer, the cursor at (100, 60) maps to (200, 1800):
// both scales are 2, and y is flipped first, 960 - 60 = 900. A window size of 0 gives a scale of 1
// rather than a division by zero.
glm::vec2 DesktopWindow::WindowToPixel(double x, double y, int winW, int winH, int fbW, int fbH) {
  // High-DPI screens have more framebuffer pixels than window units.
  const double sx = winW > 0 ? static_cast<double>(fbW) / winW : 1.0;
  const double sy = winH > 0 ? static_cast<double>(fbH) / winH : 1.0;
  return {static_cast<float>(x * sx), static_cast<float>((winH - y) * sy)};
}

DesktopWindow* DesktopWindow::From(GLFWwindow* w) { return static_cast<DesktopWindow*>(glfwGetWindowUserPointer(w)); }

std::unique_ptr<DesktopWindow> DesktopWindow::Create(const WindowOptions& o, std::string* error) {
  // Set before glfwInit, which GLFW allows, so that a failed start leaves its reason in
  // gLastError.
  glfwSetErrorCallback(&OnGlfwError);
  if (gWindows == 0 && !glfwInit()) {
    if (error) *error = "glfwInit failed: " + gLastError;
    return nullptr;
  }
  // Hints last from one window to the next, so they are reset first.
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_RESIZABLE, o.resizable ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_VISIBLE, o.visible ? GLFW_TRUE : GLFW_FALSE);
  // The renderer draws into its own framebuffer; the window needs no depth or samples.
  glfwWindowHint(GLFW_DEPTH_BITS, 0);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  GLFWwindow* win = glfwCreateWindow(o.width, o.height, o.title.c_str(), nullptr, nullptr);
  if (win == nullptr) {
    if (error) *error = "glfwCreateWindow (GL 3.3 core) failed: " + gLastError;
    // GLFW stays up if another window still uses it.
    if (gWindows == 0) glfwTerminate();
    return nullptr;
  }
  ++gWindows;
  auto self = std::unique_ptr<DesktopWindow>(new DesktopWindow());
  self->window_ = win;
  // The object lives on the heap, so this address holds when the unique_ptr is returned.
  glfwSetWindowUserPointer(win, self.get());
  glfwMakeContextCurrent(win);
  glfwSwapInterval(o.vsync ? 1 : 0);
  // The callbacks report only changes, so the starting sizes are read here.
  glfwGetFramebufferSize(win, &self->fbWidth_, &self->fbHeight_);
  glfwGetWindowSize(win, &self->winWidth_, &self->winHeight_);

  glfwSetFramebufferSizeCallback(win, [](GLFWwindow* w, int width, int height) {
    DesktopWindow* d = From(w);
    // Stored before the hook runs, so the hook can already read the new size.
    d->fbWidth_ = width;
    d->fbHeight_ = height;
    if (d->onFramebufferResize) d->onFramebufferResize(width, height);
  });
  glfwSetWindowSizeCallback(win, [](GLFWwindow* w, int width, int height) {
    DesktopWindow* d = From(w);
    d->winWidth_ = width;
    d->winHeight_ = height;
  });
  glfwSetWindowIconifyCallback(win, [](GLFWwindow* w, int iconified) {
    DesktopWindow* d = From(w);
    d->iconified_ = iconified == GLFW_TRUE;
    d->UpdateBackground();
  });
  glfwSetWindowFocusCallback(win, [](GLFWwindow* w, int focused) {
    DesktopWindow* d = From(w);
    d->focused_ = focused == GLFW_TRUE;
    d->UpdateBackground();
  });
  glfwSetWindowCloseCallback(win, [](GLFWwindow* w) {
    // GLFW sets the close flag before this callback, so a hook that calls CancelClose clears it in
    // time.
    DesktopWindow* d = From(w);
    if (d->onCloseRequested) d->onCloseRequested();
  });
  glfwSetMouseButtonCallback(win, [](GLFWwindow* w, int button, int action, int) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    DesktopWindow* d = From(w);
    if (action == GLFW_PRESS) {
      // A press and release within one poll leave both flags set and `held` false, so a quick
      // click is not lost.
      d->pointer_.pressed = true;
      d->pointer_.held = true;
    } else if (action == GLFW_RELEASE) {
      d->pointer_.released = true;
      d->pointer_.held = false;
    }
  });
  glfwSetKeyCallback(win, [](GLFWwindow* w, int key, int, int action, int) {
    DesktopWindow* d = From(w);
    // Only the first press counts; key repeats and releases are ignored.
    if (action != GLFW_PRESS || !d->onKeyPressed) return;
    if (key == GLFW_KEY_ESCAPE || key == GLFW_KEY_BACKSPACE) d->onKeyPressed(Key::Escape);
    static constexpr std::pair<int, Key> kKeys[] = {{GLFW_KEY_SPACE, Key::Space},   {GLFW_KEY_RIGHT, Key::Right},
                                                    {GLFW_KEY_PERIOD, Key::Period}, {GLFW_KEY_1, Key::Digit1},
                                                    {GLFW_KEY_2, Key::Digit2},      {GLFW_KEY_4, Key::Digit4}};
    for (const auto& [code, k] : kKeys)
      if (key == code) d->onKeyPressed(k);
  });
  glfwSetCursorEnterCallback(win, [](GLFWwindow* w, int entered) { From(w)->pointer_.inside = entered == GLFW_TRUE; });
  return self;
}

DesktopWindow::~DesktopWindow() {
  if (window_ == nullptr) return;
  glfwDestroyWindow(window_);
  if (--gWindows == 0) glfwTerminate();
}

void DesktopWindow::UpdateBackground() {
  const bool bg = iconified_ || !focused_;
  // Minimising can report both iconify and loss of focus; the hook runs only for the first. Coming
  // back needs the window both restored and focused.
  if (bg == background_) return;
  background_ = bg;
  if (bg && onBackground) onBackground();
  if (!bg && onForeground) onForeground();
}

void DesktopWindow::PollEvents() {
  // Cleared before the poll, because the callbacks set them during it.
  pointer_.pressed = false;
  pointer_.released = false;
  glfwPollEvents();
  double x = 0, y = 0;
  // Read after the poll, so the mapping uses sizes the callbacks have just updated.
  glfwGetCursorPos(window_, &x, &y);
  pointer_.position = WindowToPixel(x, y, winWidth_, winHeight_, fbWidth_, fbHeight_);
}

void DesktopWindow::SwapBuffers() { glfwSwapBuffers(window_); }
void DesktopWindow::MakeCurrent() { glfwMakeContextCurrent(window_); }
void DesktopWindow::SetVsync(bool on) {
  // The swap interval belongs to the current context, so this window's is made current and stays
  // so.
  glfwMakeContextCurrent(window_);
  glfwSwapInterval(on ? 1 : 0);
}
bool DesktopWindow::ShouldClose() const { return glfwWindowShouldClose(window_) == GLFW_TRUE; }
void DesktopWindow::RequestClose() { glfwSetWindowShouldClose(window_, GLFW_TRUE); }
void DesktopWindow::CancelClose() { glfwSetWindowShouldClose(window_, GLFW_FALSE); }
double DesktopWindow::TimeSeconds() const { return glfwGetTime(); }
void* DesktopWindow::GetProcAddress(const char* name) { return reinterpret_cast<void*>(glfwGetProcAddress(name)); }

}  // namespace vx
