#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/render/gl/Shaders.h"

namespace vx {
namespace {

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

struct MeshVertex {
  glm::vec3 pos, normal;
  glm::vec4 color;
};
static_assert(sizeof(MeshVertex) == 40, "MeshVertex is compared byte for byte");

struct InstanceData {
  glm::vec4 row0, row1, row2;  // top three rows of the affine world transform
  glm::vec4 tint;
};
struct ShadowData {
  glm::vec4 disc;
  float opacity;
};
struct TextVertex {
  glm::vec3 pos;
  glm::vec2 uv;
  glm::vec4 color;
};
struct UiVertex {
  glm::vec2 pos, uv, local;
  glm::vec4 color, shape, outline;
  float mode;
};

const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Instances smaller than this share of the fog band get fog per vertex: across them the fog
// changes by at most about this much, a level or two of colour.
constexpr float kVertexFogSize = 0.02f;
// The box stand-in replaces a bevelled mesh once its bevels are narrower than this on screen.
constexpr float kStandInPixels = 0.5f;
// Chunk size for software rasterisers (RendererOptions::flushTriangles): on two cores 8 to 12
// thousand did best in the benchmark scene; smaller chunks pay more per hand-over, bigger ones
// leave a core idle longer.
constexpr int kSoftwareFlushTriangles = 10000;

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  GLenum indexType = GL_UNSIGNED_INT;
  uint32_t serial = 0;  // small id for sort keys
  uint32_t version = 0;
  size_t vertexCount = 0, sourceIndexCount = 0;
  glm::vec3 bmin{0.f}, bmax{0.f};
  glm::vec3 center{0.f}, half{0.f};
  // A plain box drawn instead where the mesh's small details (bevels) shrink below a pixel.
  std::unique_ptr<GpuMesh> standIn;
  float detail = 0.f;  // size of those details, mesh units
};

// Meshes that are their bounding box except for details at most `detail` deep along the edges
// (bevelled boxes: crates, heads, buildings) get a 12-triangle box as a stand-in. The box is
// exact on the faces; it differs only inside that band, so it is used where the band is under a
// pixel wide. Faces keep their colour; a mesh whose faces are not one colour each gets none.
bool BoxStandIn(const Mesh& m, Mesh& out, float& detail) {
  if (m.TriangleCount() <= 12 || m.normals.size() < m.positions.size() || m.colors.size() < m.positions.size())
    return false;
  const glm::vec3 lo = m.BoundsMin(), hi = m.BoundsMax(), size = hi - lo;
  const float smallest = std::min({size.x, size.y, size.z});
  if (!(smallest > 0.f)) return false;
  const float eps = 1e-4f * std::max({size.x, size.y, size.z});
  float area[6] = {};
  glm::vec4 color[6];
  bool colored[6] = {};
  float band = 0.f;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const uint32_t ia = m.indices[t], ib = m.indices[t + 1], ic = m.indices[t + 2];
    if (ia >= m.positions.size() || ib >= m.positions.size() || ic >= m.positions.size()) return false;
    const glm::vec3 &a = m.positions[ia], &b = m.positions[ib], &c = m.positions[ic];
    const glm::vec3 n = m.normals[ia];
    int face = -1;
    for (int axis = 0; axis < 3 && face < 0; ++axis) {
      if (std::abs(n[axis]) < 0.9999f) continue;
      const float plane = n[axis] > 0.f ? hi[axis] : lo[axis];
      if (std::abs(a[axis] - plane) <= eps && std::abs(b[axis] - plane) <= eps && std::abs(c[axis] - plane) <= eps)
        face = axis * 2 + (n[axis] > 0.f ? 1 : 0);
    }
    if (face >= 0) {
      for (uint32_t i : {ia, ib, ic}) {
        if (!colored[face]) {
          color[face] = m.colors[i];
          colored[face] = true;
        } else if (m.colors[i] != color[face]) {
          return false;
        }
      }
      area[face] += 0.5f * glm::length(glm::cross(b - a, c - a));
      continue;
    }
    // Anything else must hug an edge: close to two of the box's faces at once.
    for (const glm::vec3* p : {&a, &b, &c}) {
      float d[3];
      for (int axis = 0; axis < 3; ++axis) d[axis] = std::min((*p)[axis] - lo[axis], hi[axis] - (*p)[axis]);
      std::sort(d, d + 3);
      band = std::max(band, d[1]);
    }
  }
  if (band > 0.25f * smallest) return false;
  for (int face = 0; face < 6; ++face) {
    const int axis = face / 2;
    const float u = size[(axis + 1) % 3] - 2.f * band, v = size[(axis + 2) % 3] - 2.f * band;
    if (!colored[face] || area[face] < u * v * 0.999f) return false;
  }
  out = meshes::Box(size);
  for (size_t i = 0; i < out.positions.size(); ++i) {
    out.positions[i] += (lo + hi) * 0.5f;
    const glm::vec3& n = out.normals[i];
    const int axis = std::abs(n.x) > 0.5f ? 0 : std::abs(n.y) > 0.5f ? 1 : 2;
    out.colors[i] = color[axis * 2 + (n[axis] > 0.f ? 1 : 0)];
  }
  detail = band;
  return true;
}

struct GpuImage {
  GLuint tex = 0;
  uint32_t version = 0;
  int w = 0, h = 0;
};

struct Program {
  GLuint id = 0;
  GLint Loc(const char* name) const { return gl::GetUniformLocation(id, name); }
};

// The mesh program's uniforms, looked up once.
struct MeshProgram : Program {
  enum Variant { kDoubleSided = 1, kPixelFog = 2, kVariants = 4 };
  GLint viewProj = -1, camPos = -1, toSun = -1, sunColor = -1, ambient = -1, fogColor = -1;
  GLint base = -1, emissive = -1, fog = -1, shade = -1;
  void Locate() {
    viewProj = Loc("uViewProj");
    camPos = Loc("uCamPos");
    toSun = Loc("uToSun");
    sunColor = Loc("uSunColor");
    ambient = Loc("uAmbient");
    fogColor = Loc("uFogColor");
    base = Loc("uBase");
    emissive = Loc("uEmissive");
    fog = Loc("uFog");
    shade = Loc("uShade");
  }
};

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
void Uniform(GLint loc, const glm::mat4& m) { gl::UniformMatrix4fv(loc, 1, GL_FALSE, &m[0][0]); }

// Start, 1 / length and amount, as the shaders' FogFactor takes them.
glm::vec3 FogParams(const Lighting& L, float amount) {
  return {L.fogStart, 1.f / std::max(L.fogEnd - L.fogStart, 0.001f), amount};
}

void StreamBuffer(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
  gl::BindBuffer(target, buffer);
  // Orphan (or grow) so the driver need not wait for last frame's draws.
  if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
  gl::BufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  if (bytes > 0) gl::BufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

// Clip-space planes of a view-projection matrix, inward facing.
struct Frustum {
  glm::vec4 planes[6];
  explicit Frustum(const glm::mat4& m) {
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]),
        r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
  }
  // Box given by centre and half extents, world axes. Conservative: may keep a box just outside a corner.
  bool Touches(const glm::vec3& c, const glm::vec3& half) const {
    for (const glm::vec4& p : planes) {
      const glm::vec3 n(p);
      if (glm::dot(n, c) + p.w < -glm::dot(glm::abs(n), half)) return false;
    }
    return true;
  }
};

}  // namespace

struct GlRenderer::Impl {
  Font font;
  MeshProgram mesh[MeshProgram::kVariants];
  Program sky, shadow, text, ui;
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const PixelImage*, GpuImage> images;
  uint32_t nextMeshSerial = 1;
  GLuint instanceVbo = 0;
  size_t instanceCap = 0;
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
  int fbW = 0, fbH = 0, samples = 0;

  // Scratch reused across frames.
  struct Item {
    uint64_t key;     // blended, material, per-pixel fog, mesh drawn
    float sortDepth;  // view depth; negated for blended items so they go back to front
    uint32_t index;
    const GpuMesh* gpu;  // the mesh or its stand-in
  };
  struct Batch {
    size_t first, end;
  };
  std::vector<Item> items;
  std::vector<Batch> batches;
  std::vector<InstanceData> instanceData;
  std::vector<ShadowData> shadowData;
  std::vector<TextVertex> textVerts;
  std::vector<UiVertex> uiVerts;
  // Software rasterisers bin the whole frame before any thread draws a pixel; handing over the
  // work every so many triangles lets them rasterise one part while the next is transformed.
  size_t flushTriangles = 0;
  size_t sinceFlush = 0;
  int flushes = 0;

  explicit Impl(const std::string& fontPath) : font(fontPath) {}
  ~Impl() {
    if (!gl::Loaded()) return;
    for (auto& [k, m] : meshes) DeleteMesh(m);
    for (auto& [k, i] : images) gl::DeleteTextures(1, &i.tex);
    for (Program* p : std::initializer_list<Program*>{&mesh[0], &mesh[1], &mesh[2], &mesh[3], &sky, &shadow, &text, &ui})
      if (p->id) gl::DeleteProgram(p->id);
    GLuint buffers[] = {instanceVbo, shadowQuadVbo, shadowVbo, textVbo, uiVbo};
    gl::DeleteBuffers(5, buffers);
    GLuint vaos[] = {emptyVao, shadowVao, textVao, uiVao};
    gl::DeleteVertexArrays(4, vaos);
    gl::DeleteTextures(1, &atlas);
    DestroyTargets();
  }

  static void DeleteMesh(GpuMesh& g) {
    if (g.standIn) DeleteMesh(*g.standIn);
    gl::DeleteVertexArrays(1, &g.vao);
    gl::DeleteBuffers(1, &g.vbo);
    gl::DeleteBuffers(1, &g.ibo);
  }

  void DestroyTargets() {
    GLuint fbs[] = {fbo, msFbo};
    gl::DeleteFramebuffers(2, fbs);
    GLuint rbs[] = {colorRb, depthRb, msColorRb, msDepthRb};
    gl::DeleteRenderbuffers(4, rbs);
    fbo = msFbo = colorRb = depthRb = msColorRb = msDepthRb = 0;
  }

  void EnsureTargets(int w, int h, int wantSamples) {
    if (w == fbW && h == fbH && fbo != 0) return;
    DestroyTargets();
    fbW = w;
    fbH = h;
    GLint maxSamples = 0;
    gl::GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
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

  GpuMesh& Upload(const Mesh& m) {
    GpuMesh& g = meshes[&m];
    if (g.vao != 0 && g.version == m.version && g.vertexCount == m.positions.size() &&
        g.sourceIndexCount == m.indices.size())
      return g;
    Fill(g, m);
    Mesh box;
    float detail = 0.f;
    if (BoxStandIn(m, box, detail)) {
      if (!g.standIn) g.standIn = std::make_unique<GpuMesh>();
      Fill(*g.standIn, box);
      g.detail = detail;
    } else if (g.standIn) {
      DeleteMesh(*g.standIn);
      g.standIn.reset();
    }
    return g;
  }

  void Fill(GpuMesh& g, const Mesh& m) {
    if (g.vao == 0) {
      gl::GenVertexArrays(1, &g.vao);
      gl::GenBuffers(1, &g.vbo);
      gl::GenBuffers(1, &g.ibo);
      g.serial = nextMeshSerial++;
    }
    // Flat meshes repeat each corner per triangle; corners that are equal in every attribute
    // (the two halves of a quad) are shared so the vertex shader runs once for them.
    std::vector<MeshVertex> verts;
    verts.reserve(m.positions.size());
    std::vector<uint32_t> remap(m.positions.size());
    struct Hash {
      size_t operator()(const MeshVertex& v) const {
        uint32_t w[sizeof(MeshVertex) / 4];
        std::memcpy(w, &v, sizeof w);
        uint64_t h = 1469598103934665603ull;  // 64-bit FNV-1a, also where size_t is 32 bits
        for (uint32_t x : w) h = (h ^ x) * 1099511628211ull;
        return static_cast<size_t>(h);
      }
    };
    struct Eq {
      bool operator()(const MeshVertex& a, const MeshVertex& b) const { return std::memcmp(&a, &b, sizeof a) == 0; }
    };
    std::unordered_map<MeshVertex, uint32_t, Hash, Eq> unique;
    unique.reserve(m.positions.size());
    for (size_t i = 0; i < m.positions.size(); ++i) {
      MeshVertex v;
      std::memset(&v, 0, sizeof v);
      v.pos = m.positions[i];
      v.normal = i < m.normals.size() ? m.normals[i] : glm::vec3(0, 1, 0);
      v.color = i < m.colors.size() ? m.colors[i] : glm::vec4(1.f);
      auto [it, added] = unique.try_emplace(v, static_cast<uint32_t>(verts.size()));
      if (added) verts.push_back(v);
      remap[i] = it->second;
    }
    // Indices past the vertex list would read outside the buffer; drop those triangles.
    std::vector<uint32_t> indices;
    indices.reserve(m.indices.size());
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      const uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
      if (a >= remap.size() || b >= remap.size() || c >= remap.size()) continue;
      indices.insert(indices.end(), {remap[a], remap[b], remap[c]});
    }
    gl::BindVertexArray(g.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(MeshVertex)), verts.data(),
                   GL_STATIC_DRAW);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, pos)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, normal)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, color)));
    for (GLuint a = 3; a <= 6; ++a) {
      gl::EnableVertexAttribArray(a);
      gl::VertexAttribDivisor(a, 1);
    }
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    if (verts.size() <= 0xffff) {
      std::vector<uint16_t> small(indices.begin(), indices.end());
      gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(small.size() * sizeof(uint16_t)), small.data(),
                     GL_STATIC_DRAW);
      g.indexType = GL_UNSIGNED_SHORT;
    } else {
      gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
      g.indexType = GL_UNSIGNED_INT;
    }
    gl::BindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(indices.size());
    g.version = m.version;
    g.vertexCount = m.positions.size();
    g.sourceIndexCount = m.indices.size();
    g.bmin = m.BoundsMin();
    g.bmax = m.BoundsMax();
    g.center = (g.bmin + g.bmax) * 0.5f;
    g.half = (g.bmax - g.bmin) * 0.5f;
  }

  GLuint ImageTexture(const PixelImage& img) {
    GpuImage& g = images[&img];
    if (g.tex != 0 && g.version == img.version && g.w == img.width && g.h == img.height) return g.tex;
    if (g.tex == 0) gl::GenTextures(1, &g.tex);
    gl::BindTexture(GL_TEXTURE_2D, g.tex);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool ok = img.width > 0 && img.height > 0 && img.rgba.size() >= static_cast<size_t>(img.width) * img.height * 4;
    const uint8_t white[4] = {255, 255, 255, 255};
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ok ? img.width : 1, ok ? img.height : 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   ok ? img.rgba.data() : white);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.version = img.version;
    g.w = img.width;
    g.h = img.height;
    return g.tex;
  }

  // Per-frame view data every pass needs.
  struct View {
    glm::mat4 view, proj, viewProj;
    glm::vec3 camPos, forward;
    int height = 1;
    // Screen pixels per world unit at this view depth.
    float PixelsPerUnit(float depth) const {
      const float perspective = proj[2][3] != 0.f ? 1.f / depth : 1.f;
      return std::abs(proj[1][1]) * 0.5f * static_cast<float>(height) * perspective;
    }
  };

  // Culls, sorts and uploads the instances; fills `batches` in draw order and `shadowData` with
  // the shadows of visible casters and of the list's own blobs.
  void Prepare(const RenderList& list, const View& v) {
    const Frustum frustum(v.viewProj);
    const Lighting& L = list.lighting;
    items.clear();
    shadowData.clear();
    const Mesh* lastMesh = nullptr;
    const GpuMesh* g = nullptr;
    for (uint32_t i = 0; i < list.instances.size(); ++i) {
      const MeshInstance& in = list.instances[i];
      if (in.mesh == nullptr || in.material == nullptr || in.mesh->Empty()) continue;
      if (in.mesh != lastMesh) {
        g = &Upload(*in.mesh);
        lastMesh = in.mesh;
      }
      if (g->indexCount == 0) continue;
      const glm::mat3 m3(in.world);
      const glm::vec3 c = glm::vec3(in.world * glm::vec4(g->center, 1.f));
      if (in.castsShadow) {
        const glm::vec3 ext = glm::abs(m3 * (g->bmax - g->bmin));
        const glm::vec4 disc{c.x, 0.f, c.z, 0.6f * std::max(ext.x, ext.z)};
        if (frustum.Touches(glm::vec3(disc), glm::vec3(disc.w, 0.f, disc.w))) shadowData.push_back({disc, 0.3f});
      }
      const glm::vec3 half = glm::abs(m3[0]) * g->half.x + glm::abs(m3[1]) * g->half.y + glm::abs(m3[2]) * g->half.z;
      if (!frustum.Touches(c, half)) continue;
      const bool transparent = in.material->Transparent() || in.tint.w < 0.999f;
      float depth = glm::dot(c - v.camPos, v.forward);
      if (!std::isfinite(depth)) depth = 0.f;  // a broken transform must not break the sort's ordering

      // Fog per pixel only where per-vertex fog would show: a big instance reaching into the
      // fog band. Wholly before or beyond the band, fog is constant, so per vertex is exact.
      const glm::vec3 rel = glm::abs(c - v.camPos);
      const float nearest = glm::length(glm::max(rel - half, 0.f)), farthest = glm::length(rel + half);
      const float bandWidth = L.fogEnd - L.fogStart;
      const bool pixelFog = in.material->fog > 0.f && farthest > L.fogStart && nearest < L.fogEnd &&
                            2.f * glm::length(half) > kVertexFogSize * bandWidth;

      const GpuMesh* drawn = g;
      if (g->standIn) {
        const float scale = std::max({glm::length(m3[0]), glm::length(m3[1]), glm::length(m3[2])});
        const float closest = std::max(depth - glm::length(half), 1e-3f);
        if (g->detail * scale * v.PixelsPerUnit(closest) < kStandInPixels) drawn = g->standIn.get();
      }
      const uint64_t key = (static_cast<uint64_t>(transparent) << 63) |
                           (static_cast<uint64_t>(in.material->id & 0x7fffffffu) << 32) |
                           (static_cast<uint64_t>(pixelFog) << 31) | (drawn->serial & 0x7fffffffu);
      items.push_back({key, transparent ? -depth : depth, i, drawn});
    }
    for (const BlobShadow& s : list.shadows)
      if (frustum.Touches(s.position, glm::vec3(s.radius, 0.f, s.radius)))
        shadowData.push_back({{s.position, s.radius}, s.opacity});

    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      if (a.key != b.key) return a.key < b.key;
      if (a.sortDepth != b.sortDepth) return a.sortDepth < b.sortDepth;
      return a.index < b.index;
    });
    batches.clear();
    for (size_t k = 0; k < items.size();) {
      size_t end = k + 1;
      while (end < items.size() && items[end].key == items[k].key) ++end;
      batches.push_back({k, end});
      k = end;
    }
    // Opaque before blended; within each, by the batch's leading instance (nearest opaque,
    // farthest blended).
    std::stable_sort(batches.begin(), batches.end(), [&](const Batch& a, const Batch& b) {
      const Item &ia = items[a.first], &ib = items[b.first];
      if ((ia.key >> 63) != (ib.key >> 63)) return (ia.key >> 63) < (ib.key >> 63);
      return ia.sortDepth < ib.sortDepth;
    });
    instanceData.resize(items.size());
    for (size_t k = 0; k < items.size(); ++k) {
      const MeshInstance& in = list.instances[items[k].index];
      const glm::mat4& w = in.world;
      instanceData[k] = {{w[0][0], w[1][0], w[2][0], w[3][0]},
                         {w[0][1], w[1][1], w[2][1], w[3][1]},
                         {w[0][2], w[1][2], w[2][2], w[3][2]},
                         in.tint};
    }
    StreamBuffer(GL_ARRAY_BUFFER, instanceVbo, instanceCap, instanceData.data(), instanceData.size() * sizeof(InstanceData));
  }

  void SetFrameUniforms(const MeshProgram& p, const View& v, const Lighting& L) {
    gl::UseProgram(p.id);
    Uniform(p.viewProj, v.viewProj);
    Uniform(p.camPos, v.camPos);
    Uniform(p.toSun, -glm::normalize(L.sunDirection));
    Uniform(p.sunColor, L.sunColor);
    Uniform(p.ambient, L.ambient);
    Uniform(p.fogColor, L.fogColor);
  }

  // Draws batches [from, to) of `batches`; all opaque or all blended.
  void DrawBatches(const RenderList& list, size_t from, size_t to, FrameStats& stats) {
    const Material* lastMat = nullptr;
    const MeshProgram* current = nullptr;
    int culling = -1;
    for (size_t b = from; b < to; ++b) {
      const Batch& batch = batches[b];
      const Item& first = items[batch.first];
      const Material& mat = *list.instances[first.index].material;
      const bool pixelFog = ((first.key >> 31) & 1u) != 0;
      const MeshProgram& p = mesh[(mat.doubleSided ? MeshProgram::kDoubleSided : 0) | (pixelFog ? MeshProgram::kPixelFog : 0)];
      if (&p != current) {
        gl::UseProgram(p.id);
        current = &p;
        lastMat = nullptr;
      }
      if (&mat != lastMat) {
        Uniform(p.base, mat.baseColor);
        Uniform(p.emissive, mat.emissive);
        Uniform(p.fog, FogParams(list.lighting, mat.fog));
        gl::Uniform2f(p.shade, mat.diffuse, mat.unlit ? 1.f : 0.f);
        lastMat = &mat;
      }
      const int wantCull = mat.doubleSided ? 0 : 1;
      if (wantCull != culling) {
        if (wantCull) gl::Enable(GL_CULL_FACE);
        else gl::Disable(GL_CULL_FACE);
        culling = wantCull;
      }
      const GpuMesh& g = *first.gpu;
      gl::BindVertexArray(g.vao);
      gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
      const auto perInstance = static_cast<size_t>(g.indexCount / 3);
      stats.batches++;
      // Big batches go in pieces so the work can be handed over at the chunk size.
      for (size_t at = batch.first; at < batch.end;) {
        size_t count = batch.end - at;
        // The first chunks are smaller so the rasteriser starts early in the frame.
        const size_t limit = flushTriangles >> (flushes < 2 ? 2 - flushes : 0);
        if (flushTriangles > 0) {
          const size_t room = limit > sinceFlush ? limit - sinceFlush : 1;
          count = std::min(count, std::max<size_t>(1, (room + perInstance - 1) / perInstance));
        }
        const size_t base = at * sizeof(InstanceData);
        for (GLuint c = 0; c < 4; ++c)
          gl::VertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), Offset(base + c * sizeof(glm::vec4)));
        gl::DrawElementsInstanced(GL_TRIANGLES, g.indexCount, g.indexType, nullptr, static_cast<GLsizei>(count));
        stats.drawCalls++;
        stats.instances += count;
        stats.triangles += perInstance * count;
        sinceFlush += perInstance * count;
        if (flushTriangles > 0 && sinceFlush >= limit) {
          gl::Flush();
          sinceFlush = 0;
          ++flushes;
        }
        at += count;
      }
    }
  }

  // Below the horizon the gradient is the horizon colour, which the clear already left there, so
  // the sky is only drawn inside the screen rectangle of the part above it. The view ray changes
  // linearly across the screen, so that part is the screen cut by one straight line.
  void DrawSky(const View& v, const Lighting& L, int width, int height, FrameStats& stats) {
    const glm::mat4 inv = glm::inverse(v.viewProj);
    auto rayUp = [&](glm::vec2 ndc) {
      const glm::vec4 a = inv * glm::vec4(ndc, -1.f, 1.f), b = inv * glm::vec4(ndc, 1.f, 1.f);
      return b.y / b.w - a.y / a.w;
    };
    const glm::vec2 corners[4] = {{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}};
    float up[4];
    for (int k = 0; k < 4; ++k) up[k] = rayUp(corners[k]);
    glm::vec2 lo(2.f), hi(-2.f);
    for (int k = 0; k < 4; ++k) {
      const int n = (k + 1) % 4;
      if (up[k] > 0.f) {
        lo = glm::min(lo, corners[k]);
        hi = glm::max(hi, corners[k]);
      }
      if ((up[k] > 0.f) != (up[n] > 0.f)) {  // the horizon crosses this edge
        const glm::vec2 at = glm::mix(corners[k], corners[n], up[k] / (up[k] - up[n]));
        lo = glm::min(lo, at);
        hi = glm::max(hi, at);
      }
    }
    const bool finite = std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(hi.x) && std::isfinite(hi.y);
    if (finite && (hi.x < lo.x || hi.y < lo.y)) return;  // looking down: no sky on screen
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_FALSE);
    if (finite) {
      const auto px = [](float ndc, int size) { return (ndc * 0.5f + 0.5f) * static_cast<float>(size); };
      const int x0 = std::max(0, static_cast<int>(std::floor(px(lo.x, width))) - 1);
      const int y0 = std::max(0, static_cast<int>(std::floor(px(lo.y, height))) - 1);
      const int x1 = std::min(width, static_cast<int>(std::ceil(px(hi.x, width))) + 1);
      const int y1 = std::min(height, static_cast<int>(std::ceil(px(hi.y, height))) + 1);
      gl::Enable(GL_SCISSOR_TEST);
      gl::Scissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    }
    gl::UseProgram(sky.id);
    Uniform(sky.Loc("uInvViewProj"), inv);
    Uniform(sky.Loc("uTop"), L.skyTop);
    Uniform(sky.Loc("uHorizon"), L.skyHorizon);
    gl::BindVertexArray(emptyVao);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    gl::Disable(GL_SCISSOR_TEST);
    stats.drawCalls++;
    stats.triangles++;
  }

  void DrawShadows(const View& v, const Lighting& L, FrameStats& stats) {
    if (shadowData.empty()) return;
    gl::Enable(GL_BLEND);
    gl::DepthMask(GL_FALSE);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(-1.f, -2.f);
    gl::UseProgram(shadow.id);
    Uniform(shadow.Loc("uViewProj"), v.viewProj);
    Uniform(shadow.Loc("uCamPos"), v.camPos);
    Uniform(shadow.Loc("uFog"), FogParams(L, 1.f));
    gl::BindVertexArray(shadowVao);
    StreamBuffer(GL_ARRAY_BUFFER, shadowVbo, shadowCap, shadowData.data(), shadowData.size() * sizeof(ShadowData));
    gl::DrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(shadowData.size()));
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    stats.drawCalls++;
    stats.triangles += 2 * shadowData.size();
  }

  void DrawLabels(const RenderList& list, const View& v, FrameStats& stats) {
    if (list.labels.empty()) return;
    const Lighting& L = list.lighting;
    textVerts.clear();
    const glm::vec3 camRight(v.view[0][0], v.view[1][0], v.view[2][0]);
    const glm::vec3 camUp(v.view[0][1], v.view[1][1], v.view[2][1]);
    size_t depthTestedEnd = 0;
    for (int pass = 0; pass < 2; ++pass) {
      for (const TextLabel3D& label : list.labels) {
        if (label.depthTest != (pass == 0)) continue;
        const TextLayout layout = font.Layout(label.text, label.size, label.color, label.align);
        // Centre on the visible letters: cap height down to the last baseline.
        const float lastBaseline = layout.min.y - font.Descent(label.size);
        const float yShift = -(font.Ascent(label.size) * 0.78f + lastBaseline) * 0.5f;
        const glm::vec3 right = label.billboard ? camRight : label.orientation * glm::vec3(1, 0, 0);
        const glm::vec3 up = label.billboard ? camUp : label.orientation * glm::vec3(0, 1, 0);
        for (const GlyphQuad& q : layout.quads) {
          auto at = [&](float x, float y) { return label.position + right * x + up * (y + yShift); };
          const TextVertex v00{at(q.p0.x, q.p0.y), q.uv0, q.color};
          const TextVertex v10{at(q.p1.x, q.p0.y), {q.uv1.x, q.uv0.y}, q.color};
          const TextVertex v11{at(q.p1.x, q.p1.y), q.uv1, q.color};
          const TextVertex v01{at(q.p0.x, q.p1.y), {q.uv0.x, q.uv1.y}, q.color};
          textVerts.insert(textVerts.end(), {v00, v10, v11, v00, v11, v01});
        }
      }
      if (pass == 0) depthTestedEnd = textVerts.size();
    }
    if (textVerts.empty()) return;
    gl::Enable(GL_BLEND);
    gl::DepthMask(GL_FALSE);
    gl::Disable(GL_CULL_FACE);
    gl::UseProgram(text.id);
    Uniform(text.Loc("uViewProj"), v.viewProj);
    Uniform(text.Loc("uCamPos"), v.camPos);
    Uniform(text.Loc("uFogColor"), L.fogColor);
    Uniform(text.Loc("uFog"), FogParams(L, 1.f));
    gl::Uniform1i(text.Loc("uAtlas"), 0);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, atlas);
    gl::BindVertexArray(textVao);
    StreamBuffer(GL_ARRAY_BUFFER, textVbo, textCap, textVerts.data(), textVerts.size() * sizeof(TextVertex));
    if (depthTestedEnd > 0) {
      gl::Enable(GL_DEPTH_TEST);
      gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(depthTestedEnd));
      stats.drawCalls++;
    }
    if (textVerts.size() > depthTestedEnd) {
      gl::Disable(GL_DEPTH_TEST);
      gl::DrawArrays(GL_TRIANGLES, static_cast<GLint>(depthTestedEnd),
                     static_cast<GLsizei>(textVerts.size() - depthTestedEnd));
      stats.drawCalls++;
    }
    stats.triangles += textVerts.size() / 3;
  }

  void DrawUi(const RenderList& list, int width, int height, FrameStats& stats) {
    if (list.ui.empty()) return;
    const CanvasFit fit = FitCanvas(width, height);
    uiVerts.clear();
    struct Range {
      GLuint tex;
      size_t first, count;
    };
    std::vector<Range> ranges;
    auto use = [&](GLuint tex) {
      if (ranges.empty() || ranges.back().tex != tex) ranges.push_back({tex, uiVerts.size(), 0});
    };
    auto quad = [&](glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1, const glm::vec4& color,
                    const glm::vec4& shape, const glm::vec4& outline, float mode) {
      const glm::vec2 c = (p0 + p1) * 0.5f;
      auto vert = [&](float x, float y, float u, float w) {
        return UiVertex{{x, y}, {u, w}, glm::vec2(x, y) - c, color, shape, outline, mode};
      };
      const UiVertex a = vert(p0.x, p0.y, uv0.x, uv0.y), b = vert(p1.x, p0.y, uv1.x, uv0.y),
                     cc = vert(p1.x, p1.y, uv1.x, uv1.y), e = vert(p0.x, p1.y, uv0.x, uv1.y);
      uiVerts.insert(uiVerts.end(), {a, b, cc, a, cc, e});
      ranges.back().count += 6;
    };
    for (const UiItem& it : list.ui) {
      const glm::vec2 p0 = CanvasToPixel(fit, {it.rect.x, it.rect.y});
      const glm::vec2 p1 = CanvasToPixel(fit, {it.rect.x + it.rect.w, it.rect.y + it.rect.h});
      switch (it.kind) {
        case UiItem::Kind::Panel: {
          use(atlas);
          const glm::vec2 half = (p1 - p0) * 0.5f;
          const float r = std::min(it.cornerRadius * fit.scale, std::min(half.x, half.y));
          // One pixel of margin for the anti-aliased edge.
          quad(p0 - 1.f, p1 + 1.f, {0, 0}, {0, 0}, it.color, {half.x, half.y, r, it.outlineWidth * fit.scale},
               it.outlineColor, 1.f);
          break;
        }
        case UiItem::Kind::Image:
          if (it.image == nullptr) break;
          use(ImageTexture(*it.image));
          quad(p0, p1, {0, 1}, {1, 0}, it.color, {}, {}, 0.f);
          break;
        case UiItem::Kind::Gem: {
          use(atlas);
          const glm::vec2 c = (p0 + p1) * 0.5f;
          const float h = std::min(p1.x - p0.x, p1.y - p0.y) * 0.5f;
          quad(c - h, c + h, font.GemUv0(), font.GemUv1(), it.color, {}, {}, 0.f);
          break;
        }
        case UiItem::Kind::Text: {
          use(atlas);
          const TextLayout layout = font.Layout(it.text, it.fontSize, it.color, it.align);
          const float capTop = font.Ascent(it.fontSize) * 0.78f;
          const float lastBaseline = layout.min.y - font.Descent(it.fontSize);
          const UiRect& r = it.rect;
          const float x = it.align == TextAlign::Left ? r.x : it.align == TextAlign::Center ? r.x + r.w * 0.5f : r.x + r.w;
          const float y = it.valign == TextVAlign::Top      ? r.y + r.h - capTop
                          : it.valign == TextVAlign::Bottom ? r.y - lastBaseline
                                                            : r.y + r.h * 0.5f - (capTop + lastBaseline) * 0.5f;
          auto emit = [&](glm::vec2 offset, const glm::vec4* override) {
            for (const GlyphQuad& q : layout.quads) {
              const glm::vec2 a = CanvasToPixel(fit, glm::vec2(x, y) + offset + q.p0);
              const glm::vec2 b = CanvasToPixel(fit, glm::vec2(x, y) + offset + q.p1);
              glm::vec4 col = q.color;
              if (override) col = glm::vec4(glm::vec3(*override), override->w * q.color.w);
              quad(a, b, q.uv0, q.uv1, col, {}, {}, 0.f);
            }
          };
          if (it.shadowColor.w > 0.f) emit({it.fontSize * 0.05f, -it.fontSize * 0.06f}, &it.shadowColor);
          emit({0.f, 0.f}, nullptr);
          break;
        }
      }
    }
    if (uiVerts.empty()) return;
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    gl::UseProgram(ui.id);
    gl::Uniform2f(ui.Loc("uScreen"), static_cast<float>(width), static_cast<float>(height));
    gl::Uniform1i(ui.Loc("uTex"), 0);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindVertexArray(uiVao);
    StreamBuffer(GL_ARRAY_BUFFER, uiVbo, uiCap, uiVerts.data(), uiVerts.size() * sizeof(UiVertex));
    for (const Range& r : ranges) {
      if (r.count == 0) continue;
      gl::BindTexture(GL_TEXTURE_2D, r.tex);
      gl::DrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
      stats.drawCalls++;
    }
    stats.triangles += uiVerts.size() / 3;
  }
};

GlRenderer::GlRenderer(RendererOptions options) : options_(std::move(options)) {}

GlRenderer::~GlRenderer() = default;

const Font& GlRenderer::TextFont() const { return impl_->font; }

bool GlRenderer::Init(gl::ProcLoader loader, std::string* error) {
  const char* missing = nullptr;
  if (!gl::Load(loader, &missing)) {
    if (error) *error = std::string("missing GL entry point ") + (missing ? missing : "(no loader)");
    return false;
  }
  impl_ = std::make_unique<Impl>(options_.fontPath);
  Impl& d = *impl_;
  const bool es = options_.glslVersion.find(" es") != std::string::npos;
  auto headerWith = [&](const std::string& defines) {
    return options_.glslVersion + "\n" + defines + (es ? "precision highp float;\n" : "") + gl::shaders::kFogFn;
  };
  const std::string header = headerWith("");
  for (int variant = 0; variant < MeshProgram::kVariants; ++variant) {
    const std::string defines = std::string(variant & MeshProgram::kDoubleSided ? "#define DOUBLE_SIDED 1\n" : "") +
                                (variant & MeshProgram::kPixelFog ? "#define PIXEL_FOG 1\n" : "");
    if (!Link(d.mesh[variant], headerWith(defines), gl::shaders::kMeshVs, gl::shaders::kMeshFs, error)) {
      impl_.reset();
      return false;
    }
    d.mesh[variant].Locate();
  }
  if (!Link(d.sky, header, gl::shaders::kSkyVs, gl::shaders::kSkyFs, error) ||
      !Link(d.shadow, header, gl::shaders::kShadowVs, gl::shaders::kShadowFs, error) ||
      !Link(d.text, header, gl::shaders::kTextVs, gl::shaders::kTextFs, error) ||
      !Link(d.ui, header, gl::shaders::kUiVs, gl::shaders::kUiFs, error)) {
    impl_.reset();
    return false;
  }
  if (options_.flushTriangles >= 0) {
    d.flushTriangles = static_cast<size_t>(options_.flushTriangles);
  } else {
    const auto* name = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
    const std::string renderer = name ? name : "";
    const bool software = renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
    d.flushTriangles = software ? kSoftwareFlushTriangles : 0;
  }
  gl::GenBuffers(1, &d.instanceVbo);
  gl::GenVertexArrays(1, &d.emptyVao);

  // Blob shadows: one unit quad, discs per instance.
  gl::GenVertexArrays(1, &d.shadowVao);
  gl::BindVertexArray(d.shadowVao);
  const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  gl::GenBuffers(1, &d.shadowQuadVbo);
  gl::BindBuffer(GL_ARRAY_BUFFER, d.shadowQuadVbo);
  gl::BufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, Offset(0));
  gl::GenBuffers(1, &d.shadowVbo);
  gl::BindBuffer(GL_ARRAY_BUFFER, d.shadowVbo);
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ShadowData), Offset(offsetof(ShadowData, disc)));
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
  gl::GenerateMipmap(GL_TEXTURE_2D);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (error && !d.font.Valid()) *error = d.font.Error();  // not fatal: text is skipped
  return true;
}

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

void GlRenderer::Render(const RenderList& list, int width, int height) {
  stats_ = {};
  if (!impl_ || width <= 0 || height <= 0) return;
  Impl& d = *impl_;
  width_ = width;
  height_ = height;
  d.EnsureTargets(width, height, options_.msaaSamples);
  gl::BindFramebuffer(GL_FRAMEBUFFER, d.samples > 0 ? d.msFbo : d.fbo);
  gl::Viewport(0, 0, width, height);
  gl::Disable(GL_SCISSOR_TEST);
  gl::DepthMask(GL_TRUE);
  const Lighting& L = list.lighting;
  gl::ClearColor(L.skyHorizon.x, L.skyHorizon.y, L.skyHorizon.z, 1.f);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  Impl::View v;
  v.view = list.camera.View();
  v.proj = list.camera.Projection(aspect);
  v.viewProj = v.proj * v.view;
  v.height = height;
  const glm::mat4 camToWorld = glm::inverse(v.view);
  v.camPos = glm::vec3(camToWorld[3]);
  v.forward = glm::normalize(glm::vec3(camToWorld[2]));  // left-handed view: the camera looks along +z

  d.Prepare(list, v);
  d.sinceFlush = 0;
  d.flushes = 0;
  const auto firstBlended = static_cast<size_t>(
      std::find_if(d.batches.begin(), d.batches.end(),
                   [&](const Impl::Batch& b) { return (d.items[b.first].key >> 63) != 0; }) -
      d.batches.begin());

  for (const MeshProgram& p : d.mesh) d.SetFrameUniforms(p, v, L);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::Disable(GL_BLEND);
  gl::FrontFace(GL_CW);  // left-handed world: outward faces wind clockwise on screen
  gl::CullFace(GL_BACK);
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  d.DrawBatches(list, 0, firstBlended, stats_);

  d.DrawSky(v, L, width, height, stats_);
  d.DrawShadows(v, L, stats_);

  if (firstBlended < d.batches.size()) {
    gl::Enable(GL_BLEND);
    gl::DepthMask(GL_FALSE);
    d.DrawBatches(list, firstBlended, d.batches.size(), stats_);
  }

  d.DrawLabels(list, v, stats_);
  d.DrawUi(list, width, height, stats_);

  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
  gl::BindVertexArray(0);
  if (d.samples > 0) {
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, d.msFbo);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, d.fbo);
    gl::BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::Present(int windowWidth, int windowHeight) {
  if (!impl_ || impl_->fbo == 0) return;
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, impl_->fbo);
  gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  const bool same = windowWidth == width_ && windowHeight == height_;
  gl::BlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba) const {
  if (!impl_ || impl_->fbo == 0 || width_ <= 0 || height_ <= 0) return false;
  const size_t row = static_cast<size_t>(width_) * 4;
  std::vector<uint8_t> raw(row * static_cast<size_t>(height_));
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
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return gl::GetError() == GL_NO_ERROR;
}

bool GlRenderer::SaveScreenshot(const std::string& pngPath) const {
  std::vector<uint8_t> px;
  if (!ReadPixels(px)) return false;
  return WritePng(pngPath.c_str(), width_, height_, px.data());
}

}  // namespace vx
