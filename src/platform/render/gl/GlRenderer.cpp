/*
 * Sets up the GL objects a scene renderer needs, turns a RenderList into a finished image, and
 * passes that image to the window, a pixel buffer or an image file. Init has to succeed first: it
 * builds impl_, which owns the programs, vertex arrays, font textures and caches, and drops it
 * again when a shader or the font fails, so that Render, Present and ReadPixels then return early.
 * Render sends the 3D pass to a reduced scene target, a multisampled target or the final one, and
 * each route ends in fbo. Present and ReadPixels read fbo at the size Render stored in width_ and
 * height_.
 */
#include "platform/render/gl/GlRendererImpl.h"

#include "platform/render/gl/Shaders.h"

namespace vx {

using namespace glr;

// Frame order, chosen for software GL where every shaded pixel counts:
//   1. opaque batches, nearest first and each batch's instances front to back, so hidden
//      pixels fail the depth test before they are shaded;
//   2. the sky, at the far plane, so it only fills what nothing covered, and only above the horizon;
//   3. blob shadows, one instanced draw of small blended quads without depth writes;
//   4. blended batches, farthest first;
//   5. 3D labels, then the UI.
// Instances whose bounds miss the view are dropped on the CPU before upload.
//
// Antialiasing: none by default. Under llvmpipe on two cores 4x multisampling more than doubles
// the heavy benchmark frame (about 35 ms against 12 ms), and asking for 2x gets the same 4 samples
// there. The UI needs no samples anyway: panels have an analytic edge in the pixel shader and
// glyphs carry coverage in the atlas, so text and buttons stay smooth.
// RendererOptions::msaaSamples stays for GPUs where samples are nearly free.

namespace glr {

// Returns 0 on failure, which GL does not use as a shader name, so callers can test the result
// directly. The log buffer starts zeroed and holds at most 2047 characters of the driver's
// message; error may be null.
GLuint CompileStage(GLenum type, const std::string& src, std::string* error) {
  GLuint s = gl::CreateShader(type);
  const char* text = src.c_str();
  gl::ShaderSource(s, 1, &text, nullptr);
  gl::CompileShader(s);
  GLint ok = 0;
  gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string("shader compile failed: ") + log;
    gl::DeleteShader(s);
    return 0;
  }
  return s;
}

// On a link failure p.id stays set; the program is released by Impl's destructor, which runs when
// Init resets impl_.
bool Link(Program& p, const std::string& header, const char* vs, const char* fs, std::string* error) {
  GLuint v = CompileStage(GL_VERTEX_SHADER, header + vs, error);
  if (!v) return false;
  GLuint f = CompileStage(GL_FRAGMENT_SHADER, header + fs, error);
  if (!f) {
    gl::DeleteShader(v);
    return false;
  }
  p.id = gl::CreateProgram();
  gl::AttachShader(p.id, v);
  gl::AttachShader(p.id, f);
  gl::LinkProgram(p.id);
  // Deleting an attached shader just marks it: GL keeps it until the program goes, so nothing else
  // has to remember v and f.
  gl::DeleteShader(v);
  gl::DeleteShader(f);
  GLint ok = 0;
  gl::GetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl::GetProgramInfoLog(p.id, sizeof log, nullptr, log);
    if (error) *error = std::string("shader link failed: ") + log;
    return false;
  }
  return true;
}

}  // namespace glr

GlRenderer::GlRenderer(RendererOptions options) : options_(std::move(options)) {}

// Defined here because unique_ptr needs the complete Impl to destroy it, and the public header
// only declares that type. Impl's destructor makes GL calls, so the context must still be current.
GlRenderer::~GlRenderer() = default;

// Dereferences impl_ unchecked, so it may be called only after Init has succeeded.
const Font& GlRenderer::TextFont() const { return impl_->font; }

Font& GlRenderer::TextFont() { return impl_->font; }

// Brings the texture list to the font's page count first, deleting surplus textures from the end,
// then fills them. A texture created here has no pixels until the second loop reaches it, so a
// changed page count calls for allPages; false refreshes page 0 alone.
void GlRenderer::Impl::UploadAtlas(bool allPages) {
  const auto pages = static_cast<size_t>(font.PageCount());
  if (atlas.size() > pages) {
    gl::DeleteTextures(static_cast<GLsizei>(atlas.size() - pages), atlas.data() + pages);
    atlas.resize(pages);
  }
  while (atlas.size() < pages) {
    GLuint tex = 0;
    gl::GenTextures(1, &tex);
    gl::BindTexture(GL_TEXTURE_2D, tex);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    atlas.push_back(tex);
  }
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (size_t i = 0; i < (allPages ? pages : 1); ++i) {
    gl::BindTexture(GL_TEXTURE_2D, atlas[i]);
    const std::vector<uint8_t> page = font.PageWithOutlines(static_cast<int>(i));
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   page.data());
    // The minifying filter reads mipmaps, and TexImage2D replaced only level 0, so the smaller
    // levels must be rebuilt after each upload.
    gl::GenerateMipmap(GL_TEXTURE_2D);
  }
  // Render compares this with the font's current version; storing it here stops the full upload
  // from repeating every frame.
  atlasVersion = font.PagesVersion();
}

bool GlRenderer::Init(gl::ProcLoader loader, std::string* error) {
  const char* missing = nullptr;
  if (!gl::Load(loader, &missing)) {
    if (error) *error = std::string("missing GL entry point ") + (missing ? missing : "(no loader)");
    return false;
  }
  impl_ = std::make_unique<Impl>(options_.fonts.empty() ? std::vector<FontFace>{FontFace{options_.fontPath, 0, {}}}
                                                        : options_.fonts);
  Impl& d = *impl_;
  const bool es = options_.glslVersion.find(" es") != std::string::npos;
  // GLSL wants the version directive ahead of everything else, so the defines and the shared fog
  // function follow it. The ES variant also gets a default float precision, which its fragment
  // shaders lack.
  auto headerWith = [&](const std::string& defines) {
    return options_.glslVersion + "\n" + defines + (es ? "precision highp float;\n" : "") + gl::shaders::kFogFn;
  };
  const std::string header = headerWith("");
  // The variant number is a set of bits: 0 is plain, 1 double-sided, 2 per-pixel fog, 3 both. Each
  // combination is compiled as its own program, so the shader does not branch on them per pixel.
  for (int variant = 0; variant < MeshProgram::kVariants; ++variant) {
    const std::string defines = std::string(variant & MeshProgram::kDoubleSided ? "#define DOUBLE_SIDED 1\n" : "") +
                                (variant & MeshProgram::kPixelFog ? "#define PIXEL_FOG 1\n" : "");
    if (!Link(d.mesh[variant], headerWith(defines), gl::shaders::kMeshVs, gl::shaders::kMeshFs, error)) {
      impl_.reset();
      return false;
    }
    // Uniform locations exist only once a program has linked, and may differ between variants.
    d.mesh[variant].Locate();
  }
  if (!Link(d.sky, header, gl::shaders::kSkyVs, gl::shaders::kSkyFs, error) ||
      !Link(d.shadow, header, gl::shaders::kShadowVs, gl::shaders::kShadowFs, error) ||
      !Link(d.text, header, gl::shaders::kTextVs, gl::shaders::kTextFs, error) ||
      !Link(d.ui, header, gl::shaders::kUiVs, gl::shaders::kUiFs, error) ||
      !Link(d.uiPanel, header, gl::shaders::kUiVs, gl::shaders::kUiPanelFs, error) ||
      !Link(d.uiFlat, header, gl::shaders::kUiVs, gl::shaders::kUiFlatFs, error)) {
    impl_.reset();
    return false;
  }
  // An explicit 0 or 1 wins; a negative setting falls back to looking for a known software
  // rasteriser in the renderer's name. A null name counts as hardware.
  if (options_.software >= 0) {
    d.software = options_.software > 0;
  } else {
    const auto* name = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
    const std::string renderer = name ? name : "";
    d.software = renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
  }
  // With the default of -1 this gives 10000 on a software rasteriser and 0 elsewhere. An explicit
  // 0 stays 0 on both, which turns flushing off.
  d.flushTriangles = options_.flushTriangles >= 0 ? static_cast<size_t>(options_.flushTriangles)
                                                  : (d.software ? kSoftwareFlushTriangles : 0);
  gl::GenBuffers(1, &d.instanceVbo);
  gl::GenVertexArrays(1, &d.emptyVao);

  // Blob shadows: one unit quad, discs per instance.
  gl::GenVertexArrays(1, &d.shadowVao);
  gl::BindVertexArray(d.shadowVao);
  const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  gl::GenBuffers(1, &d.shadowQuadVbo);
  // VertexAttribPointer records whichever buffer is bound to GL_ARRAY_BUFFER at the time of the
  // call, so each buffer must be bound before its own attributes are described.
  gl::BindBuffer(GL_ARRAY_BUFFER, d.shadowQuadVbo);
  gl::BufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, Offset(0));
  gl::GenBuffers(1, &d.shadowVbo);
  gl::BindBuffer(GL_ARRAY_BUFFER, d.shadowVbo);
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ShadowData), Offset(offsetof(ShadowData, disc)));
  // A divisor of 1 advances the attribute once per instance, so all six quad corners share one
  // disc and opacity.
  gl::VertexAttribDivisor(1, 1);
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(ShadowData), Offset(offsetof(ShadowData, opacity)));
  gl::VertexAttribDivisor(2, 1);

  gl::GenVertexArrays(1, &d.textVao);
  gl::BindVertexArray(d.textVao);
  gl::GenBuffers(1, &d.textVbo);
  gl::BindBuffer(GL_ARRAY_BUFFER, d.textVbo);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TextVertex), Offset(offsetof(TextVertex, pos)));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(TextVertex), Offset(offsetof(TextVertex, uv)));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(TextVertex), Offset(offsetof(TextVertex, color)));
  gl::EnableVertexAttribArray(3);
  gl::VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(TextVertex), Offset(offsetof(TextVertex, mode)));

  gl::GenVertexArrays(1, &d.uiVao);
  gl::BindVertexArray(d.uiVao);
  gl::GenBuffers(1, &d.uiVbo);
  gl::BindBuffer(GL_ARRAY_BUFFER, d.uiVbo);
  struct Attr {
    GLint n;
    size_t off;
  };
  // The position in this table is the shader's attribute location. A new UiVertex field needs a
  // row here, a higher loop bound below and a matching input in the UI vertex shader.
  const Attr attrs[] = {{2, offsetof(UiVertex, pos)},   {2, offsetof(UiVertex, uv)},    {2, offsetof(UiVertex, local)},
                        {4, offsetof(UiVertex, color)}, {4, offsetof(UiVertex, shape)}, {4, offsetof(UiVertex, outline)},
                        {1, offsetof(UiVertex, mode)}};
  for (GLuint a = 0; a < 7; ++a) {
    gl::EnableVertexAttribArray(a);
    gl::VertexAttribPointer(a, attrs[a].n, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(attrs[a].off));
  }
  gl::BindVertexArray(0);

  d.UploadAtlas(true);
  if (!d.font.Valid()) {
    // A game without text cannot be played: no labels or buttons to read.
    if (error) *error = "no usable font: " + d.font.Error();
    impl_.reset();
    return false;
  }
  return true;
}

// The cache is keyed by address, so an entry left behind after a mesh is freed could be found by a
// new mesh allocated at the same place. A mesh that was not uploaded is ignored.
void GlRenderer::ForgetMesh(const Mesh* mesh) {
  if (!impl_) return;
  auto it = impl_->meshes.find(mesh);
  if (it == impl_->meshes.end()) return;
  Impl::DeleteMesh(it->second);
  impl_->meshes.erase(it);
}

void GlRenderer::ForgetImage(const PixelImage* image) {
  if (!impl_) return;
  auto it = impl_->images.find(image);
  if (it == impl_->images.end()) return;
  gl::DeleteTextures(1, &it->second.tex);
  impl_->images.erase(it);
}

float RenderScaleFor(int width, int height) {
  constexpr double kFullScalePixels = 1.25e6;
  const double pixels = static_cast<double>(std::max(width, 0)) * static_cast<double>(std::max(height, 0));
  if (pixels <= kFullScalePixels) return 1.f;
  const double fit = std::sqrt(kFullScalePixels / pixels);
  return static_cast<float>(std::max(0.5, std::floor(fit * 20.0) / 20.0));
}

// Collects all digits as one integer and counts the decimals in divisor: "0.75" becomes 75 / 100.
// A sign, space, exponent or second point gives no value.
std::optional<float> ParseRenderScale(const std::string& text) {
  if (text == "auto") return kAutoRenderScale;
  // Plain decimals only ("0.75", "1", ".5"): digits with at most one point. By hand: the C
  // library's float parser would add its weight to the browser's download.
  long long digits = 0, divisor = 1;
  bool point = false, any = false;
  for (const char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9' && digits < 100000000) {
      any = true;
      digits = digits * 10 + (c - '0');
      if (point) divisor *= 10;
    } else {
      return std::nullopt;
    }
  }
  const double scale = static_cast<double>(digits) / static_cast<double>(divisor);
  // The any flag rejects an empty string and a lone point. "0" falls below the minimum, so the
  // automatic setting, which is stored as 0, can be reached only through the word "auto".
  if (!any || !(scale >= kMinRenderScale && scale <= 1.0)) return std::nullopt;
  return static_cast<float>(scale);
}

void GlRenderer::Render(const RenderList& list, int width, int height) {
  // Cleared before the early return, so a skipped frame reports zeros instead of the previous
  // frame's counts.
  stats_ = {};
  if (!impl_ || width <= 0 || height <= 0) return;
  Impl& d = *impl_;
  // Inline pictures the game registered after the renderer started; a script's pages come or go.
  if (d.font.PagesVersion() != d.atlasVersion) d.UploadAtlas(true);
  if (d.font.Refresh()) d.UploadAtlas(false);
  width_ = width;
  height_ = height;
  d.EnsureTargets(width, height, options_.msaaSamples);
  float scale = options_.renderScale != kAutoRenderScale ? options_.renderScale
                : d.software                              ? 1.f
                                                          : RenderScaleFor(width, height);
  if (!(scale > 0.f)) scale = 1.f;  // a negative or NaN setting draws at full resolution
  scale = std::clamp(scale, kMinRenderScale, 1.f);
  // Rounded to whole pixels and kept at 1 or more, since 1 pixel at a scale of 0.25 would round to
  // 0.
  const int sceneW = std::max(1, static_cast<int>(std::lround(width * scale)));
  const int sceneH = std::max(1, static_cast<int>(std::lround(height * scale)));
  // Compares the rounded sizes, not the scale: a 1x1 framebuffer at 0.75 still yields 1x1 and
  // takes the direct path.
  const bool scaled = sceneW < width || sceneH < height;
  const GLuint target = d.samples > 0 ? d.msFbo : d.fbo;
  if (scaled) d.EnsureSceneTarget(sceneW, sceneH);
  else d.DestroySceneTarget();
  stats_.sceneWidth = scaled ? sceneW : width;
  stats_.sceneHeight = scaled ? sceneH : height;

  gl::BindFramebuffer(GL_FRAMEBUFFER, scaled ? d.sceneFbo : target);
  gl::Viewport(0, 0, stats_.sceneWidth, stats_.sceneHeight);
  // Clear obeys both the scissor rectangle and the depth mask, so each is reset first; otherwise
  // state left by earlier drawing could leave part of the old colour or depth in place.
  gl::Disable(GL_SCISSOR_TEST);
  gl::DepthMask(GL_TRUE);
  const Lighting& L = list.lighting;
  gl::ClearColor(L.skyHorizon.x, L.skyHorizon.y, L.skyHorizon.z, 1.f);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // The projection keeps the framebuffer's shape, so the scaled pass lines up with what is
  // drawn over it at full resolution.
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  Impl::View v;
  v.view = list.camera.View();
  v.proj = list.camera.Projection(aspect);
  v.viewProj = v.proj * v.view;
  // The 3D pass's height, not the framebuffer's, so PixelsPerUnit measures in pixels that are
  // really drawn in that pass.
  v.height = stats_.sceneHeight;
  const glm::mat4 camToWorld = glm::inverse(v.view);
  v.camPos = glm::vec3(camToWorld[3]);
  v.forward = glm::normalize(glm::vec3(camToWorld[2]));  // left-handed view: the camera looks along +z

  d.Prepare(list, v);
  d.sinceFlush = 0;
  d.flushes = 0;
  // Bit 63 of an item's key marks it as blended, and batches are sorted with those last. Looking
  // at each batch's first item finds the split; with nothing blended it equals batches.size().
  const auto firstBlended = static_cast<size_t>(
      std::find_if(d.batches.begin(), d.batches.end(),
                   [&](const Impl::Batch& b) { return (d.items[b.first].key >> 63) != 0; }) -
      d.batches.begin());

  // Uniform values belong to a program, so each of the variants needs its own copy for this frame.
  for (const MeshProgram& p : d.mesh) d.SetFrameUniforms(p, v, L);
  gl::Enable(GL_DEPTH_TEST);
  // Less-or-equal lets fragments at the far plane pass against the cleared depth of 1, which a
  // strict less would reject.
  gl::DepthFunc(GL_LEQUAL);
  gl::Disable(GL_BLEND);
  gl::FrontFace(GL_CW);  // left-handed world: outward faces wind clockwise on screen
  gl::CullFace(GL_BACK);
  // Alpha has its own factors so the target stays opaque: drawing 0.3 over 1 gives 0.3 + 1 * 0.7 =
  // 1, where the colour factors would give 0.79.
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  d.DrawBatches(list, 0, firstBlended, stats_);

  d.DrawSky(v, L, stats_.sceneWidth, stats_.sceneHeight, stats_);
  d.DrawShadows(v, L, stats_);

  if (firstBlended < d.batches.size()) {
    gl::Enable(GL_BLEND);
    // Blended surfaces are still tested against opaque depth but do not write it, so one cannot
    // hide another drawn after it.
    gl::DepthMask(GL_FALSE);
    d.DrawBatches(list, firstBlended, d.batches.size(), stats_);
  }
  // These labels need the scene's depth buffer, and the blit below copies colour only, so they
  // have to be drawn before it.
  d.DrawLabels(list, v, true, stats_);

  if (scaled) {
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, d.sceneFbo);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, d.fbo);
    gl::BlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gl::BindFramebuffer(GL_FRAMEBUFFER, d.fbo);
    gl::Viewport(0, 0, width, height);
  }
  // Labels on top need no depth, so they stay sharp at full resolution.
  d.DrawLabels(list, v, false, stats_);
  // Marks how much of the UI is drawn, so each overlay lands between the items before and after
  // it. With 10 items and overlays at 4 and 20 the order is items 0 to 3, first overlay, items 4
  // to 9, second overlay. The max keeps the mark from moving back and items from being drawn
  // twice.
  size_t uiDrawn = 0;
  for (const UiOverlay& ov : list.overlays) {
    const size_t upTo = std::min(ov.beforeUi, list.ui.size());
    d.DrawUi(list, uiDrawn, upTo, width, height, stats_);
    uiDrawn = std::max(uiDrawn, upTo);
    d.DrawOverlay(list, ov, width, height, stats_);
  }
  d.DrawUi(list, uiDrawn, list.ui.size(), width, height, stats_);

  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
  gl::BindVertexArray(0);
  // Resolves the samples into fbo. GL requires equal rectangles for this, which holds because the
  // multisampled target is used only at full size.
  if (!scaled && d.samples > 0) {
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, d.msFbo);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, d.fbo);
    gl::BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Maps the whole image onto the whole window, so a different aspect ratio stretches it. At equal
// sizes nearest filtering copies pixels unchanged.
void GlRenderer::Present(int windowWidth, int windowHeight) {
  if (!impl_ || impl_->fbo == 0) return;
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, impl_->fbo);
  gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  const bool same = windowWidth == width_ && windowHeight == height_;
  gl::BlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Reads fbo, then flips the rows: with a height of 3, output row 0 comes from raw row 2. The
// buffer is already filled when the final error check fails, so callers must go by the result.
bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba) const {
  if (!impl_ || impl_->fbo == 0 || width_ <= 0 || height_ <= 0) return false;
  const size_t row = static_cast<size_t>(width_) * 4;
  std::vector<uint8_t> raw(row * static_cast<size_t>(height_));
  // Drops errors left by earlier calls, so the check at the end reports on this read alone.
  while (gl::GetError() != GL_NO_ERROR) {
  }
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, impl_->fbo);
  gl::ReadBuffer(GL_COLOR_ATTACHMENT0);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  rgba.resize(raw.size());
  // GL rows start at the bottom; images start at the top.
  for (int y = 0; y < height_; ++y)
    std::memcpy(&rgba[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(height_ - 1 - y) * row], row);
  // Forces full opacity, so a saved image does not depend on the alpha that blending left in the
  // target.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return gl::GetError() == GL_NO_ERROR;
}

// Nothing is written to the path when the pixels cannot be read.
bool GlRenderer::SaveScreenshot(const std::string& path) const {
  std::vector<uint8_t> px;
  if (!ReadPixels(px)) return false;
  return WriteImage(path.c_str(), width_, height_, px.data());
}

}  // namespace vx
