#pragma once
// Headless GL: an EGL context on Mesa's surfaceless platform (no X server, no window), with a
// renderer drawing into its own framebuffer. For screenshots, tests and benchmarks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/gl/GlRenderer.h"

namespace vx {

class OffscreenContext {
 public:
  // Null with a reason in `error` when EGL, the surfaceless platform or GL 3.3 core is missing.
  static std::unique_ptr<OffscreenContext> Create(int width, int height, RendererOptions options = {},
                                                  std::string* error = nullptr);
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

  void Resize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Makes this context current on the calling thread (done by Create).
  bool MakeCurrent();
  // Draws the list; Finish waits for the GPU so timings measure the whole frame.
  void Render(const RenderList& list, bool finish = false);
  bool ReadPixels(std::vector<uint8_t>& rgba) { return renderer_->ReadPixels(rgba); }
  bool RenderToPng(const RenderList& list, const std::string& path);

  GlRenderer& GetRenderer() { return *renderer_; }
  const FrameStats& Stats() const { return renderer_->Stats(); }
  // GL_RENDERER, e.g. which software rasteriser runs.
  std::string RendererName() const;

 private:
  OffscreenContext() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
  int width_ = 0, height_ = 0;
  std::unique_ptr<GlRenderer> renderer_;
};

}  // namespace vx
