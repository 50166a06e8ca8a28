#include <gtest/gtest.h>

#include "platform/backends/desktop/DesktopWindow.h"

namespace vx {
namespace {

TEST(DesktopPointer, WindowCursorMapsToBottomLeftFramebufferPixels) {
  struct Case {
    double x, y;
    int winW, winH, fbW, fbH;
    glm::vec2 expected;
  } cases[] = {
      {0, 0, 540, 960, 540, 960, {0, 960}},          // top-left corner is the top row
      {540, 960, 540, 960, 540, 960, {540, 0}},      // bottom-right
      {100, 200, 540, 960, 540, 960, {100, 760}},
      {100, 200, 540, 960, 1080, 1920, {200, 1520}}, // high-DPI: two pixels per window unit
      {10, 10, 0, 0, 0, 0, {10, -10}},               // minimised: no scale, no crash
  };
  for (const auto& c : cases) {
    const glm::vec2 p = DesktopWindow::WindowToPixel(c.x, c.y, c.winW, c.winH, c.fbW, c.fbH);
    EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace vx
