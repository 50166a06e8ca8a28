#pragma once
// OpenGL 3.3 core / WebGL2 renderer for a RenderList. Draws into its own framebuffer object
// (so screenshots never depend on the window), then the backend presents it.
// All calls need the backend's GL context current on this thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/gl/GlFunctions.h"
#include "platform/render/scene/Font.h"
#include "platform/render/scene/RenderList.h"

namespace vx {

struct RendererOptions {
  std::string glslVersion = "#version 330 core";  // "#version 300 es" for WebGL2
  std::string fontPath;                            // empty: DefaultFontPath()
  std::vector<FontFace> fonts;                     // a stack of faces, in place of fontPath
  // Multisampling costs a lot under software GL; 0 keeps it off.
  int msaaSamples = 0;
  // Hands queued work to the driver (glFlush) every this many triangles, so a software
  // rasteriser draws one part of the frame while the next is set up. -1 turns it on for
  // software rasterisers only; 0 never.
  int flushTriangles = -1;
  // The 3D pass's resolution against the framebuffer's, scaled up before the UI is drawn at full
  // resolution on top. 1 draws everything at full resolution; kAutoRenderScale chooses by the
  // framebuffer's pixel count (RenderScaleFor) on a GPU, and keeps 1 on a software rasteriser,
  // which pays about as much to stretch the smaller pass as that pass saves.
  float renderScale = 1.f;
  // Whether this GL is a software rasteriser: -1 tells by the renderer's name, 0 no, 1 yes.
  int software = -1;
};

inline constexpr float kAutoRenderScale = 0.f;
// The scale kAutoRenderScale picks on a GPU: 1 up to about 1.25 million pixels, above that what keeps the
// 3D pass near that count, in steps of 0.05 and never under 0.5. Fill rate is what a software
// rasteriser or a phone's GPU runs out of first on a big screen.
float RenderScaleFor(int width, int height);
inline constexpr float kMinRenderScale = 0.25f;
// A setting's text: "auto" (kAutoRenderScale) or a number from kMinRenderScale to 1; none otherwise.
std::optional<float> ParseRenderScale(const std::string& text);

// What the last frame submitted, after culling and stand-ins.
struct FrameStats {
  int drawCalls = 0;
  size_t triangles = 0;
  size_t instances = 0;
  int batches = 0;  // mesh + material groups
  int sceneWidth = 0, sceneHeight = 0;  // the 3D pass's size in pixels
};

class GlRenderer {
 public:
  explicit GlRenderer(RendererOptions options = {});
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Loads GL, compiles shaders and uploads the font atlas. False with a reason on failure.
  bool Init(gl::ProcLoader loader, std::string* error = nullptr);

  // Draws the list into the renderer's framebuffer, resized to width x height as needed.
  void Render(const RenderList& list, int width, int height);
  // Copies the last frame to the default framebuffer (the window), scaled to fit.
  void Present(int windowWidth, int windowHeight);
  // Takes effect from the next Render; see RendererOptions::renderScale.
  void SetRenderScale(float scale) { options_.renderScale = scale; }

  // The last frame's pixels, RGBA8, top row first, read from our own framebuffer.
  bool ReadPixels(std::vector<uint8_t>& rgba) const;
  bool SaveScreenshot(const std::string& path) const;  // PNG or JPEG, by the extension

  // Drops the GPU copy of a mesh (call before freeing a mesh that was drawn).
  void ForgetMesh(const Mesh* mesh);
  void ForgetImage(const PixelImage* image);

  const FrameStats& Stats() const { return stats_; }
  const Font& TextFont() const;
  Font& TextFont();  // to change its fallback faces; the next frame uploads the pages
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  RendererOptions options_;
  FrameStats stats_;
  int width_ = 0, height_ = 0;
};

}  // namespace vx
