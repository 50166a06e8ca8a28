/*
 * Draws a RenderList with OpenGL into an offscreen framebuffer, from which the picture can be
 * shown in a window, read back or saved as a PNG. Init has to succeed first, since it loads the GL
 * functions, links the shaders and describes the vertex layouts. A frame then goes through sky,
 * opaque meshes, ground shadows, transparent meshes, 3D labels and UI, in an order that blending
 * depends on. Meshes and images are uploaded on first use and cached by address, so owners must
 * report when one goes away. Presenting and reading back use the size of the last rendered frame.
 */
#include "platform/render/gl/Renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <unordered_map>

#include "platform/render/gl/Shaders.h"

namespace vx {
namespace {

// Feeds attributes 0 to 2 of the mesh program. Upload takes the offsets from the fields, but the
// component counts 3, 3 and 4 are written out there and must match.
struct MeshVertex {
  glm::vec3 pos, normal;
  glm::vec4 color;
};
// Per-instance data of the mesh program. The matrix fills attributes 3 to 6, one column each, and
// the tint is attribute 7.
struct InstanceData {
  glm::mat4 world;
  glm::vec4 tint;
};
// One ground shadow: disc holds the centre in xyz and the radius in w.
struct ShadowData {
  glm::vec4 disc;
  float opacity;
};
struct TextVertex {
  glm::vec3 pos;
  glm::vec2 uv;
  glm::vec4 color;
};
// One corner of a UI quad, in pixels. local is the position relative to the quad's centre. For
// panels, mode is 1 and shape holds half width, half height, corner radius and outline width;
// textured quads use mode 0 and leave shape and outline zero.
struct UiVertex {
  glm::vec2 pos, uv, local;
  glm::vec4 color, shape, outline;
  float mode;
};

// With a buffer bound, GL reads the pointer argument of VertexAttribPointer as a byte offset into
// that buffer.
const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// The GPU side of a mesh. version and the counts tell Upload whether the source changed, and the
// mesh-space bounds are kept to size its ground shadow.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  uint32_t version = 0;
  size_t vertexCount = 0;
  glm::vec3 bmin{0.f}, bmax{0.f};
};

struct GpuImage {
  GLuint tex = 0;
  uint32_t version = 0;
  int w = 0, h = 0;
};

struct Program {
  GLuint id = 0;
  // Asks GL by name on each call, so loops should look a location up beforehand. An unknown or
  // unused name gives -1, which the glUniform calls ignore.
  GLint Loc(const char* name) const { return gl::GetUniformLocation(id, name); }
};

// Returns the shader, or 0 after putting the compiler's log in error, if given. The failed shader
// is deleted here, so the caller has nothing to free.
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

// Builds a program from two stages that share one header. The header goes in front because GLSL
// wants the version line first. If linking fails, p.id stays set and the Impl destructor deletes
// the program.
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
  // A shader attached to a program is only marked for deletion here and goes away with the
  // program.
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

void Uniform(GLint loc, const glm::vec3& v) { gl::Uniform3f(loc, v.x, v.y, v.z); }
void Uniform(GLint loc, const glm::vec4& v) { gl::Uniform4f(loc, v.x, v.y, v.z, v.w); }
// glm stores matrices by column, as GL expects, so no transpose is needed and the first element
// leads to all 16 floats.
void Uniform(GLint loc, const glm::mat4& m) { gl::UniformMatrix4fv(loc, 1, GL_FALSE, &m[0][0]); }

// Refills a buffer from its start and leaves it bound. Old contents are dropped on each call, so
// the caller must pass all data at once. Growing at least doubles the size, which keeps
// reallocation rare when the amount creeps up from frame to frame.
void StreamBuffer(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
  gl::BindBuffer(target, buffer);
  if (bytes > capacity) {
    capacity = std::max(bytes, capacity * 2);
    gl::BufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  } else {
    // Orphan so the driver need not wait for last frame's draws.
    gl::BufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  }
  if (bytes > 0) gl::BufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace

// Holds the GL objects and the scratch lists. It must be created, used and destroyed with the same
// GL context current, because the names mean nothing elsewhere.
struct Renderer::Impl {
  Font font;
  Program mesh, sky, shadow, text, ui;
  // Both caches use the address as key and do not own the source objects.
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const PixelImage*, GpuImage> images;
  GLuint instanceVbo = 0;
  size_t instanceCap = 0;
  // Has no attributes; it is bound for the sky, since core profile GL refuses to draw without a
  // vertex array.
  GLuint emptyVao = 0;
  GLuint shadowVao = 0, shadowQuadVbo = 0, shadowVbo = 0;
  size_t shadowCap = 0;
  GLuint textVao = 0, textVbo = 0;
  size_t textCap = 0;
  GLuint uiVao = 0, uiVbo = 0;
  size_t uiCap = 0;
  GLuint atlas = 0;

  // Framebuffers: `fbo` holds the final single-sampled image; `msFbo` is drawn into when multisampling.
  GLuint fbo = 0, colorRb = 0, depthRb = 0;
  GLuint msFbo = 0, msColorRb = 0, msDepthRb = 0;
  // samples is the count after clamping to the driver's limit; 0 means drawing goes straight into
  // fbo.
  int fbW = 0, fbH = 0, samples = 0;

  // Scratch reused across frames.
  struct Item {
    // Sort key: the transparent flag in bit 40 above the material id. index points into the
    // instance list of the frame being drawn.
    uint64_t key;
    const Mesh* mesh;
    uint32_t index;
  };
  std::vector<Item> items;
  std::vector<InstanceData> instanceData;
  std::vector<ShadowData> shadowData;
  std::vector<TextVertex> textVerts;
  std::vector<UiVertex> uiVerts;

  explicit Impl(const std::string& fontPath) : font(fontPath) {}
  ~Impl() {
    // The deletes below go through the loaded function pointers, so they must not run without
    // them.
    if (!gl::Loaded()) return;
    for (auto& [k, m] : meshes) {
      gl::DeleteVertexArrays(1, &m.vao);
      gl::DeleteBuffers(1, &m.vbo);
      gl::DeleteBuffers(1, &m.ibo);
    }
    for (auto& [k, i] : images) gl::DeleteTextures(1, &i.tex);
    for (Program* p : {&mesh, &sky, &shadow, &text, &ui})
      if (p->id) gl::DeleteProgram(p->id);
    // GL skips zero names, so this also works when Init gave up after linking only some programs.
    GLuint buffers[] = {instanceVbo, shadowQuadVbo, shadowVbo, textVbo, uiVbo};
    gl::DeleteBuffers(5, buffers);
    GLuint vaos[] = {emptyVao, shadowVao, textVao, uiVao};
    gl::DeleteVertexArrays(4, vaos);
    gl::DeleteTextures(1, &atlas);
    DestroyTargets();
  }

  // The zeroed names at the end are what EnsureTargets checks, and they keep the destructor from
  // deleting anything twice.
  void DestroyTargets() {
    GLuint fbs[] = {fbo, msFbo};
    gl::DeleteFramebuffers(2, fbs);
    GLuint rbs[] = {colorRb, depthRb, msColorRb, msDepthRb};
    gl::DeleteRenderbuffers(4, rbs);
    fbo = msFbo = colorRb = depthRb = msColorRb = msDepthRb = 0;
  }

  // Called for each frame, but rebuilds only when the size differs or nothing exists yet. Render
  // binds its target afterwards, since a rebuild changes the framebuffer binding.
  void EnsureTargets(int w, int h, int wantSamples) {
    if (w == fbW && h == fbH && fbo != 0) return;
    DestroyTargets();
    fbW = w;
    fbH = h;
    GLint maxSamples = 0;
    gl::GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A request for 8 samples on a driver that allows 4 gives 4; a request for 0 turns
    // multisampling off.
    samples = std::min(wantSamples, static_cast<int>(maxSamples));
    auto makeRb = [&](GLenum format, int s) {
      GLuint rb = 0;
      gl::GenRenderbuffers(1, &rb);
      gl::BindRenderbuffer(GL_RENDERBUFFER, rb);
      if (s > 0) gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, s, format, w, h);
      else gl::RenderbufferStorage(GL_RENDERBUFFER, format, w, h);
      return rb;
    };
    gl::GenFramebuffers(1, &fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    colorRb = makeRb(GL_RGBA8, 0);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
    // The multisampled buffers carry the depth used while drawing. fbo then needs only colour,
    // because it just receives the resolved picture.
    if (samples > 0) {
      gl::GenFramebuffers(1, &msFbo);
      gl::BindFramebuffer(GL_FRAMEBUFFER, msFbo);
      msColorRb = makeRb(GL_RGBA8, samples);
      msDepthRb = makeRb(GL_DEPTH_COMPONENT24, samples);
      gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColorRb);
      gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepthRb);
    } else {
      depthRb = makeRb(GL_DEPTH_COMPONENT24, 0);
      gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
    }
  }

  // Returns the cached GPU copy and refills it when the version or a count differs. A refill keeps
  // the same GL names and only replaces the buffer contents. It ends with no vertex array bound.
  GpuMesh& Upload(const Mesh& m) {
    GpuMesh& g = meshes[&m];
    if (g.vao != 0 && g.version == m.version && g.vertexCount == m.positions.size() &&
        static_cast<size_t>(g.indexCount) == m.indices.size())
      return g;
    if (g.vao == 0) {
      gl::GenVertexArrays(1, &g.vao);
      gl::GenBuffers(1, &g.vbo);
      gl::GenBuffers(1, &g.ibo);
    }
    std::vector<MeshVertex> verts(m.positions.size());
    for (size_t i = 0; i < verts.size(); ++i) {
      verts[i].pos = m.positions[i];
      // A mesh may come with fewer normals or colours than positions; the gaps get an upward
      // normal and opaque white.
      verts[i].normal = i < m.normals.size() ? m.normals[i] : glm::vec3(0, 1, 0);
      verts[i].color = i < m.colors.size() ? m.colors[i] : glm::vec4(1.f);
    }
    gl::BindVertexArray(g.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(MeshVertex)), verts.data(), GL_STATIC_DRAW);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, pos)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, normal)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, color)));
    // These advance once per instance. Their pointers are set in Render for each batch, because
    // the start offset differs.
    for (GLuint a = 3; a <= 7; ++a) {
      gl::EnableVertexAttribArray(a);
      gl::VertexAttribDivisor(a, 1);
    }
    // The vertex array remembers this binding, so it must be made while the array is still bound.
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                   GL_STATIC_DRAW);
    gl::BindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(m.indices.size());
    g.version = m.version;
    g.vertexCount = m.positions.size();
    g.bmin = m.BoundsMin();
    g.bmax = m.BoundsMax();
    return g;
  }

  // Returns the texture name, uploading only when new or changed. It may leave that texture bound
  // or bind nothing, so drawing code binds the result itself.
  GLuint ImageTexture(const PixelImage& img) {
    GpuImage& g = images[&img];
    if (g.tex != 0 && g.version == img.version && g.w == img.width && g.h == img.height) return g.tex;
    if (g.tex == 0) gl::GenTextures(1, &g.tex);
    gl::BindTexture(GL_TEXTURE_2D, g.tex);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Each pixel takes 4 bytes, so 64 x 64 needs 16384. With less data GL would read past the end,
    // so a white pixel is uploaded instead.
    const bool ok = img.width > 0 && img.height > 0 && img.rgba.size() >= static_cast<size_t>(img.width) * img.height * 4;
    const uint8_t white[4] = {255, 255, 255, 255};
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ok ? img.width : 1, ok ? img.height : 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   ok ? img.rgba.data() : white);
    // The default minifying filter wants mipmaps, and without them the texture would be incomplete
    // and not sample properly.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.version = img.version;
    // Records the source size, not the 1 x 1 fallback, so the check at the top still matches next
    // time.
    g.w = img.width;
    g.h = img.height;
    return g.tex;
  }
};

// Only stores the options; no GL call happens before Init.
Renderer::Renderer(RendererOptions options) : options_(std::move(options)) {}

// Defined here, where Impl is a complete type, because impl_ has to delete it.
Renderer::~Renderer() = default;

// Needs a successful Init, as it reads through impl_.
const Font& Renderer::TextFont() const { return impl_->font; }

// Needs a current GL context. False means nothing can be drawn and impl_ is empty, while true may
// still come with a font message in error.
bool Renderer::Init(gl::ProcLoader loader, std::string* error) {
  const char* missing = nullptr;
  if (!gl::Load(loader, &missing)) {
    if (error) *error = std::string("missing GL entry point ") + (missing ? missing : "(no loader)");
    return false;
  }
  impl_ = std::make_unique<Impl>(options_.fontPath);
  Impl& d = *impl_;
  // GLSL ES has no default float precision in fragment shaders, so a version line containing " es"
  // gets a precision statement after it.
  const bool es = options_.glslVersion.find(" es") != std::string::npos;
  const std::string header = options_.glslVersion + "\n" + (es ? "precision highp float;\n" : "");
  // Stops at the first program that fails, so error describes that one. Resetting impl_ then
  // deletes the programs already made.
  if (!Link(d.mesh, header, gl::shaders::kMeshVs, gl::shaders::kMeshFs, error) ||
      !Link(d.sky, header, gl::shaders::kSkyVs, gl::shaders::kSkyFs, error) ||
      !Link(d.shadow, header, gl::shaders::kShadowVs, gl::shaders::kShadowFs, error) ||
      !Link(d.text, header, gl::shaders::kTextVs, gl::shaders::kTextFs, error) ||
      !Link(d.ui, header, gl::shaders::kUiVs, gl::shaders::kUiFs, error)) {
    impl_.reset();
    return false;
  }
  gl::GenBuffers(1, &d.instanceVbo);
  gl::GenVertexArrays(1, &d.emptyVao);

  // Blob shadows: one unit quad, discs per instance.
  gl::GenVertexArrays(1, &d.shadowVao);
  gl::BindVertexArray(d.shadowVao);
  // Two triangles covering -1 to 1 on both axes, as six corners without an index buffer.
  const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  gl::GenBuffers(1, &d.shadowQuadVbo);
  gl::BindBuffer(GL_ARRAY_BUFFER, d.shadowQuadVbo);
  gl::BufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, Offset(0));
  gl::GenBuffers(1, &d.shadowVbo);
  // VertexAttribPointer records whichever array buffer is bound at that moment, so the disc buffer
  // must be bound before attributes 1 and 2 are described, and the quad's before attribute 0.
  gl::BindBuffer(GL_ARRAY_BUFFER, d.shadowVbo);
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ShadowData), Offset(offsetof(ShadowData, disc)));
  // Moves to the next disc once per instance, while attribute 0 runs through the six corners for
  // each.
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

  gl::GenVertexArrays(1, &d.uiVao);
  gl::BindVertexArray(d.uiVao);
  gl::GenBuffers(1, &d.uiVbo);
  gl::BindBuffer(GL_ARRAY_BUFFER, d.uiVbo);
  struct Attr {
    GLint n;
    size_t off;
  };
  // The position in this table is the attribute location, so its order must match the UI shader
  // and its length the loop count below.
  const Attr attrs[] = {{2, offsetof(UiVertex, pos)},   {2, offsetof(UiVertex, uv)},    {2, offsetof(UiVertex, local)},
                        {4, offsetof(UiVertex, color)}, {4, offsetof(UiVertex, shape)}, {4, offsetof(UiVertex, outline)},
                        {1, offsetof(UiVertex, mode)}};
  for (GLuint a = 0; a < 7; ++a) {
    gl::EnableVertexAttribArray(a);
    gl::VertexAttribPointer(a, attrs[a].n, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(attrs[a].off));
  }
  gl::BindVertexArray(0);

  gl::GenTextures(1, &d.atlas);
  gl::BindTexture(GL_TEXTURE_2D, d.atlas);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 d.font.AtlasRgba().data());
  // Must follow the upload, since the smaller levels are computed from level 0; the minifying
  // filter below reads them.
  gl::GenerateMipmap(GL_TEXTURE_2D);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (error && !d.font.Valid()) *error = d.font.Error();  // not fatal: text is skipped
  return true;
}

// Call this before a mesh is destroyed. Otherwise a new mesh at the same address with equal
// version and counts would be drawn with the old buffers. Unknown meshes, and calls before Init,
// do nothing.
void Renderer::ForgetMesh(const Mesh* mesh) {
  if (!impl_) return;
  auto it = impl_->meshes.find(mesh);
  if (it == impl_->meshes.end()) return;
  gl::DeleteVertexArrays(1, &it->second.vao);
  gl::DeleteBuffers(1, &it->second.vbo);
  gl::DeleteBuffers(1, &it->second.ibo);
  impl_->meshes.erase(it);
}

// The same rule as for meshes: the address is the key, so the entry has to go before the image
// does.
void Renderer::ForgetImage(const PixelImage* image) {
  if (!impl_) return;
  auto it = impl_->images.find(image);
  if (it == impl_->images.end()) return;
  gl::DeleteTextures(1, &it->second.tex);
  impl_->images.erase(it);
}

// Draws one frame into fbo and leaves the default framebuffer bound. Without a successful Init or
// with an empty size it draws nothing and just clears the statistics. Each stage sets the GL state
// it needs, and several rely on state left by the stage before, so take care when moving them.
void Renderer::Render(const RenderList& list, int width, int height) {
  stats_ = {};
  if (!impl_ || width <= 0 || height <= 0) return;
  Impl& d = *impl_;
  // Kept for Present and ReadPixels, which have no size of their own for the source.
  width_ = width;
  height_ = height;
  d.EnsureTargets(width, height, options_.msaaSamples);
  gl::BindFramebuffer(GL_FRAMEBUFFER, d.samples > 0 ? d.msFbo : d.fbo);
  gl::Viewport(0, 0, width, height);
  gl::Disable(GL_SCISSOR_TEST);
  // A clear obeys the depth mask and the scissor box, so both are set first; otherwise old depth
  // could survive.
  gl::DepthMask(GL_TRUE);
  gl::ClearColor(list.lighting.skyHorizon.x, list.lighting.skyHorizon.y, list.lighting.skyHorizon.z, 1.f);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const glm::mat4 view = list.camera.View();
  const glm::mat4 proj = list.camera.Projection(aspect);
  const glm::mat4 viewProj = proj * view;
  // The inverse view matrix maps camera space to the world, so its last column is the camera's
  // position.
  const glm::vec3 camPos = glm::vec3(glm::inverse(view)[3]);
  const Lighting& L = list.lighting;

  // Sky.
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_BLEND);
  gl::Disable(GL_CULL_FACE);
  gl::UseProgram(d.sky.id);
  Uniform(d.sky.Loc("uInvViewProj"), glm::inverse(viewProj));
  Uniform(d.sky.Loc("uTop"), L.skyTop);
  Uniform(d.sky.Loc("uHorizon"), L.skyHorizon);
  gl::BindVertexArray(d.emptyVao);
  // Three vertices with no attributes: the shader has only the vertex number to place them by.
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  stats_.drawCalls++;
  stats_.triangles++;

  // Meshes: sort into mesh + material groups, opaque first.
  d.items.clear();
  d.shadowData.clear();
  for (uint32_t i = 0; i < list.instances.size(); ++i) {
    const MeshInstance& in = list.instances[i];
    if (in.mesh == nullptr || in.material == nullptr || in.mesh->Empty()) continue;
    // A solid material still counts as transparent when the instance tint fades it, for example
    // with an alpha of 0.5.
    const bool transparent = in.material->Transparent() || in.tint.w < 0.999f;
    // Solid material 7 gets key 7, and the same material blended gets 2^40 + 7, so the blended
    // ones sort last. Ids have to stay below 2^40 for this.
    const uint64_t key = (static_cast<uint64_t>(transparent) << 40) | in.material->id;
    d.items.push_back({key, in.mesh, i});
  }
  std::sort(d.items.begin(), d.items.end(), [](const Impl::Item& a, const Impl::Item& b) {
    if (a.key != b.key) return a.key < b.key;
    // std::less orders unrelated pointers reliably, where a plain < is not guaranteed to. The
    // index settles ties, so equal items keep their list order.
    if (a.mesh != b.mesh) return std::less<const Mesh*>()(a.mesh, b.mesh);
    return a.index < b.index;
  });
  // Written in sorted order, so each batch is one unbroken range of the instance buffer.
  d.instanceData.resize(d.items.size());
  for (size_t k = 0; k < d.items.size(); ++k) {
    const MeshInstance& in = list.instances[d.items[k].index];
    d.instanceData[k] = {in.world, in.tint};
  }
  StreamBuffer(GL_ARRAY_BUFFER, d.instanceVbo, d.instanceCap, d.instanceData.data(),
               d.instanceData.size() * sizeof(InstanceData));

  gl::UseProgram(d.mesh.id);
  Uniform(d.mesh.Loc("uViewProj"), viewProj);
  // sunDirection is the way the light travels; the shader gets the opposite, normalized vector.
  Uniform(d.mesh.Loc("uToSun"), -glm::normalize(L.sunDirection));
  Uniform(d.mesh.Loc("uSunColor"), L.sunColor);
  Uniform(d.mesh.Loc("uAmbient"), L.ambient);
  Uniform(d.mesh.Loc("uFogColor"), L.fogColor);
  Uniform(d.mesh.Loc("uCamPos"), camPos);
  // Looked up once here because they are set for each batch.
  const GLint locBase = d.mesh.Loc("uBase"), locEmissive = d.mesh.Loc("uEmissive"), locFog = d.mesh.Loc("uFog"),
              locShade = d.mesh.Loc("uShade");
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::FrontFace(GL_CW);  // left-handed world: outward faces wind clockwise on screen
  gl::CullFace(GL_BACK);
  // Alpha uses its own factors so the target stays opaque: drawing 0.5 over 1 gives 0.5 + 1 * 0.5
  // = 1, while the colour factors would give 0.75.
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  bool transparentPhase = false;
  // Walks the sorted items and draws one instanced call per run of equal key and mesh, handling
  // just the runs of the wanted kind. It is called once before the ground shadows and once after
  // them.
  auto drawBatches = [&](bool wantTransparent) {
    size_t k = 0;
    while (k < d.items.size()) {
      size_t end = k + 1;
      while (end < d.items.size() && d.items[end].key == d.items[k].key && d.items[end].mesh == d.items[k].mesh) ++end;
      // Bit 40 is the highest one used, so anything left after the shift means transparent.
      const bool transparent = (d.items[k].key >> 40) != 0;
      if (transparent != wantTransparent) {
        k = end;
        continue;
      }
      // Switched once, at the first blended batch. With depth writes off, blended surfaces are
      // still hidden by solid ones but do not hide each other.
      if (transparent && !transparentPhase) {
        transparentPhase = true;
        gl::Enable(GL_BLEND);
        gl::DepthMask(GL_FALSE);
      }
      const MeshInstance& first = list.instances[d.items[k].index];
      // The whole run uses the first instance's material, so materials that share an id must also
      // share their settings.
      const Material& mat = *first.material;
      // Has to come before the vertex array is bound, because an upload unbinds it and changes the
      // array buffer.
      GpuMesh& g = d.Upload(*first.mesh);
      Uniform(locBase, mat.baseColor);
      Uniform(locEmissive, mat.emissive);
      gl::Uniform3f(locFog, L.fogStart, L.fogEnd, mat.fog);
      gl::Uniform2f(locShade, mat.diffuse, mat.unlit ? 1.f : 0.f);
      if (mat.doubleSided) gl::Disable(GL_CULL_FACE);
      else gl::Enable(GL_CULL_FACE);
      gl::BindVertexArray(g.vao);
      // The instance attributes are pointed at the batch's first entry instead of using a base
      // instance. For a batch starting at item 3, column c begins at 3 * sizeof(InstanceData) + c
      // * sizeof(glm::vec4).
      gl::BindBuffer(GL_ARRAY_BUFFER, d.instanceVbo);
      for (GLuint c = 0; c < 4; ++c)
        gl::VertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                Offset(k * sizeof(InstanceData) + c * sizeof(glm::vec4)));
      gl::VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              Offset(k * sizeof(InstanceData) + offsetof(InstanceData, tint)));
      const auto count = static_cast<GLsizei>(end - k);
      gl::DrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, count);
      stats_.drawCalls++;
      stats_.batches++;
      stats_.instances += static_cast<size_t>(count);
      // A mesh with 36 indices drawn 10 times counts as 12 * 10 = 120 triangles.
      stats_.triangles += static_cast<size_t>(g.indexCount / 3) * static_cast<size_t>(count);
      for (size_t s = k; s < end; ++s) {
        const MeshInstance& in = list.instances[d.items[s].index];
        if (!in.castsShadow) continue;
        const glm::vec3 c = glm::vec3(in.world * glm::vec4((g.bmin + g.bmax) * 0.5f, 1.f));
        // World-space size of the bounds, used for the disc radius. An unrotated footprint of 2 by
        // 1 gives 0.6 * 2 = 1.2, a little more than its half diagonal of about 1.12.
        const glm::vec3 ext = glm::abs(glm::mat3(in.world) * (g.bmax - g.bmin));
        // The disc lies at height 0, straight below the centre of the bounds, however high the
        // object is.
        d.shadowData.push_back({{c.x, 0.f, c.z, 0.6f * std::max(ext.x, ext.z)}, 0.3f});
      }
      k = end;
    }
  };
  // Solid meshes go first, so their depth is in place for all that follows.
  drawBatches(false);

  // Blob shadows sit on the ground under what was just drawn.
  for (const BlobShadow& s : list.shadows) d.shadowData.push_back({{s.position, s.radius}, s.opacity});
  if (!d.shadowData.empty()) {
    gl::Enable(GL_BLEND);
    // Without depth writes, overlapping discs blend instead of cutting each other off.
    gl::DepthMask(GL_FALSE);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    // Pulls the discs slightly towards the viewer in depth, so they win against ground at the same
    // height instead of flickering.
    gl::PolygonOffset(-1.f, -2.f);
    gl::UseProgram(d.shadow.id);
    Uniform(d.shadow.Loc("uViewProj"), viewProj);
    Uniform(d.shadow.Loc("uCamPos"), camPos);
    gl::Uniform2f(d.shadow.Loc("uFog"), L.fogStart, L.fogEnd);
    gl::BindVertexArray(d.shadowVao);
    StreamBuffer(GL_ARRAY_BUFFER, d.shadowVbo, d.shadowCap, d.shadowData.data(), d.shadowData.size() * sizeof(ShadowData));
    gl::DrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(d.shadowData.size()));
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    stats_.drawCalls++;
    stats_.triangles += 2 * d.shadowData.size();
  }

  // The shadow stage may have switched programs. The mesh program keeps its uniforms, so the
  // camera and light values need not be set again.
  gl::UseProgram(d.mesh.id);
  drawBatches(true);
  gl::Disable(GL_CULL_FACE);

  // 3D labels: depth-tested ones first, then those drawn over everything.
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, d.atlas);
  if (!list.labels.empty()) {
    d.textVerts.clear();
    // The rows of the view rotation are the camera's axes in world space. glm indexes column
    // first, so a row is read across the columns.
    const glm::vec3 camRight(view[0][0], view[1][0], view[2][0]);
    const glm::vec3 camUp(view[0][1], view[1][1], view[2][1]);
    size_t depthTestedEnd = 0;
    // Both kinds of label go into one vertex list, depth-tested ones first, so a single upload
    // serves two draws split at depthTestedEnd.
    for (int pass = 0; pass < 2; ++pass) {
      for (const TextLabel3D& label : list.labels) {
        if (label.depthTest != (pass == 0)) continue;
        const TextLayout layout = d.font.Layout(label.text, label.size, label.color, label.align);
        // Centre on the visible letters: cap height down to the last baseline.
        const float lastBaseline = layout.min.y - d.font.Descent(label.size);
        // Capitals are taken as 0.78 of the ascent. With an ascent of 10 and a last baseline at
        // -12, the shift is 2.1 and the letters then span from 9.9 down to -9.9.
        const float yShift = -(d.font.Ascent(label.size) * 0.78f + lastBaseline) * 0.5f;
        // Billboards use the camera's axes and so face the viewer; other labels turn with their
        // own orientation.
        const glm::vec3 right = label.billboard ? camRight : label.orientation * glm::vec3(1, 0, 0);
        const glm::vec3 up = label.billboard ? camUp : label.orientation * glm::vec3(0, 1, 0);
        for (const GlyphQuad& q : layout.quads) {
          auto at = [&](float x, float y) { return label.position + right * x + up * (y + yShift); };
          const TextVertex v00{at(q.p0.x, q.p0.y), q.uv0, q.color};
          const TextVertex v10{at(q.p1.x, q.p0.y), {q.uv1.x, q.uv0.y}, q.color};
          const TextVertex v11{at(q.p1.x, q.p1.y), q.uv1, q.color};
          const TextVertex v01{at(q.p0.x, q.p1.y), {q.uv0.x, q.uv1.y}, q.color};
          // Two triangles that share the diagonal from v00 to v11.
          d.textVerts.insert(d.textVerts.end(), {v00, v10, v11, v00, v11, v01});
        }
      }
      if (pass == 0) depthTestedEnd = d.textVerts.size();
    }
    if (!d.textVerts.empty()) {
      gl::Enable(GL_BLEND);
      // Glyph quads are mostly see-through, so writing depth would let their empty parts hide
      // labels behind them.
      gl::DepthMask(GL_FALSE);
      gl::UseProgram(d.text.id);
      Uniform(d.text.Loc("uViewProj"), viewProj);
      Uniform(d.text.Loc("uCamPos"), camPos);
      Uniform(d.text.Loc("uFogColor"), L.fogColor);
      gl::Uniform2f(d.text.Loc("uFog"), L.fogStart, L.fogEnd);
      gl::Uniform1i(d.text.Loc("uAtlas"), 0);
      gl::BindVertexArray(d.textVao);
      StreamBuffer(GL_ARRAY_BUFFER, d.textVbo, d.textCap, d.textVerts.data(), d.textVerts.size() * sizeof(TextVertex));
      if (depthTestedEnd > 0) {
        gl::Enable(GL_DEPTH_TEST);
        gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(depthTestedEnd));
        stats_.drawCalls++;
      }
      if (d.textVerts.size() > depthTestedEnd) {
        gl::Disable(GL_DEPTH_TEST);
        gl::DrawArrays(GL_TRIANGLES, static_cast<GLint>(depthTestedEnd),
                       static_cast<GLsizei>(d.textVerts.size() - depthTestedEnd));
        stats_.drawCalls++;
      }
      stats_.triangles += d.textVerts.size() / 3;
    }
  }

  // UI on the reference canvas.
  if (!list.ui.empty()) {
    const CanvasFit fit = FitCanvas(width, height);
    d.uiVerts.clear();
    // A run of vertices drawn with one texture. Runs stay in list order, so later items cover
    // earlier ones.
    struct Range {
      GLuint tex;
      size_t first, count;
    };
    std::vector<Range> ranges;
    // Opens a run when the texture changes and must be called before quad, which adds to the last
    // run. A panel followed by text shares the atlas and needs one draw, while an image between
    // them makes three.
    auto use = [&](GLuint tex) {
      if (ranges.empty() || ranges.back().tex != tex) ranges.push_back({tex, d.uiVerts.size(), 0});
    };
    auto quad = [&](glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1, const glm::vec4& color,
                    const glm::vec4& shape, const glm::vec4& outline, float mode) {
      const glm::vec2 c = (p0 + p1) * 0.5f;
      auto v = [&](float x, float y, float u, float w) {
        // The third value is the offset from the quad's centre, so the shader can measure distance
        // to a panel's edge.
        return UiVertex{{x, y}, {u, w}, glm::vec2(x, y) - c, color, shape, outline, mode};
      };
      const UiVertex a = v(p0.x, p0.y, uv0.x, uv0.y), b = v(p1.x, p0.y, uv1.x, uv0.y), cc = v(p1.x, p1.y, uv1.x, uv1.y),
                     e = v(p0.x, p1.y, uv0.x, uv1.y);
      d.uiVerts.insert(d.uiVerts.end(), {a, b, cc, a, cc, e});
      ranges.back().count += 6;
    };
    for (const UiItem& it : list.ui) {
      const glm::vec2 p0 = CanvasToPixel(fit, {it.rect.x, it.rect.y});
      const glm::vec2 p1 = CanvasToPixel(fit, {it.rect.x + it.rect.w, it.rect.y + it.rect.h});
      switch (it.kind) {
        case UiItem::Kind::Panel: {
          use(d.atlas);
          const glm::vec2 half = (p1 - p0) * 0.5f;
          // Limits the radius to half the shorter side, so corners cannot overlap: a 100 x 20
          // pixel panel with radius 30 gets 10. The shape uses the true half size, so the added
          // margin does not enlarge the panel.
          const float r = std::min(it.cornerRadius * fit.scale, std::min(half.x, half.y));
          // One pixel of margin for the anti-aliased edge.
          quad(p0 - 1.f, p1 + 1.f, {0, 0}, {0, 0}, it.color, {half.x, half.y, r, it.outlineWidth * fit.scale},
               it.outlineColor, 1.f);
          break;
        }
        case UiItem::Kind::Image:
          if (it.image == nullptr) break;
          use(d.ImageTexture(*it.image));
          // v is flipped because rect.y is the lower edge on the canvas, while the first image row
          // is the top one.
          quad(p0, p1, {0, 1}, {1, 0}, it.color, {}, {}, 0.f);
          break;
        case UiItem::Kind::Gem: {
          use(d.atlas);
          const glm::vec2 c = (p0 + p1) * 0.5f;
          // The gem stays square and centred: in a 100 x 40 area it is 40 wide.
          const float h = std::min(p1.x - p0.x, p1.y - p0.y) * 0.5f;
          quad(c - h, c + h, d.font.GemUv0(), d.font.GemUv1(), it.color, {}, {}, 0.f);
          break;
        }
        case UiItem::Kind::Text: {
          use(d.atlas);
          const TextLayout layout = d.font.Layout(it.text, it.fontSize, it.color, it.align);
          const float capTop = d.font.Ascent(it.fontSize) * 0.78f;
          const float lastBaseline = layout.min.y - d.font.Descent(it.fontSize);
          const UiRect& r = it.rect;
          const float x = it.align == TextAlign::Left ? r.x : it.align == TextAlign::Center ? r.x + r.w * 0.5f : r.x + r.w;
          // Finds the first baseline, with y pointing up. For the middle case with y 0, height 40,
          // capTop 8 and last baseline -12, it is 20 + 2 = 22, so the letters span 30 to 10 around
          // the centre at 20.
          const float y = it.valign == TextVAlign::Top      ? r.y + r.h - capTop
                          : it.valign == TextVAlign::Bottom ? r.y - lastBaseline
                                                            : r.y + r.h * 0.5f - (capTop + lastBaseline) * 0.5f;
          auto emit = [&](glm::vec2 offset, const glm::vec4* override) {
            for (const GlyphQuad& q : layout.quads) {
              const glm::vec2 a = CanvasToPixel(fit, glm::vec2(x, y) + offset + q.p0);
              const glm::vec2 b = CanvasToPixel(fit, glm::vec2(x, y) + offset + q.p1);
              glm::vec4 col = q.color;
              // Replaces the colour but multiplies the alphas, so a faded glyph casts an equally
              // faded shadow: 0.5 with 0.8 gives 0.4.
              if (override) col = glm::vec4(glm::vec3(*override), override->w * q.color.w);
              quad(a, b, q.uv0, q.uv1, col, {}, {}, 0.f);
            }
          };
          // The shadow is emitted first so the letters cover it. At font size 20 it sits 1 unit
          // right and 1.2 units down.
          if (it.shadowColor.w > 0.f) emit({it.fontSize * 0.05f, -it.fontSize * 0.06f}, &it.shadowColor);
          emit({0.f, 0.f}, nullptr);
          break;
        }
      }
    }
    if (!d.uiVerts.empty()) {
      // UI ignores depth, so list order alone decides what is on top.
      gl::Disable(GL_DEPTH_TEST);
      gl::Enable(GL_BLEND);
      gl::UseProgram(d.ui.id);
      gl::Uniform2f(d.ui.Loc("uScreen"), static_cast<float>(width), static_cast<float>(height));
      gl::Uniform1i(d.ui.Loc("uTex"), 0);
      gl::BindVertexArray(d.uiVao);
      StreamBuffer(GL_ARRAY_BUFFER, d.uiVbo, d.uiCap, d.uiVerts.data(), d.uiVerts.size() * sizeof(UiVertex));
      for (const Range& r : ranges) {
        // A run can be empty, for instance when a text item produced no glyphs.
        if (r.count == 0) continue;
        gl::BindTexture(GL_TEXTURE_2D, r.tex);
        gl::DrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
        stats_.drawCalls++;
      }
      stats_.triangles += d.uiVerts.size() / 3;
    }
  }

  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
  gl::BindVertexArray(0);
  // Resolves the samples into fbo. GL wants equal rectangles for this, which holds because both
  // targets are made with the same size.
  if (d.samples > 0) {
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, d.msFbo);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, d.fbo);
    gl::BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Copies the last rendered picture to the window's framebuffer and stretches it to fill the
// window, without keeping the aspect ratio. Equal sizes are copied pixel for pixel; others are
// smoothed. It does nothing before the first frame.
void Renderer::Present(int windowWidth, int windowHeight) {
  if (!impl_ || impl_->fbo == 0) return;
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, impl_->fbo);
  gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  const bool same = windowWidth == width_ && windowHeight == height_;
  gl::BlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Fills rgba with the last frame, 4 bytes per pixel and top row first. It waits for the GPU to
// finish, so it is costly in a running loop. When there is no frame yet it returns false and
// leaves rgba alone.
bool Renderer::ReadPixels(std::vector<uint8_t>& rgba) const {
  if (!impl_ || impl_->fbo == 0 || width_ <= 0 || height_ <= 0) return false;
  const size_t row = static_cast<size_t>(width_) * 4;
  std::vector<uint8_t> raw(row * static_cast<size_t>(height_));
  // Empties errors left by earlier calls, so the check at the end reports on this read alone.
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
  // Makes the result fully opaque, whatever alpha the blending left in the target.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return gl::GetError() == GL_NO_ERROR;
}

// Returns false both when there is no frame to read and when writing the PNG fails.
bool Renderer::SaveScreenshot(const std::string& pngPath) const {
  std::vector<uint8_t> px;
  if (!ReadPixels(px)) return false;
  return WritePng(pngPath.c_str(), width_, height_, px.data());
}

}  // namespace vx
