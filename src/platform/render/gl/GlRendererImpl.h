#pragma once
// The GL renderer's insides, shared by its files: vertex layouts, GPU-side meshes and programs,
// and the renderer state. GlUpload.cpp turns meshes and images into GPU objects, GlBatching.cpp
// culls, sorts and draws the instances, GlPasses.cpp draws the sky, shadows, labels and UI, and
// GlRenderer.cpp sets it all up and runs a frame.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/gl/GlRenderer.h"
#include "platform/render/scene/TextQuads.h"

namespace vx {
namespace glr {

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
  glm::vec2 mode;  // the TextQuad kind, its ring log
};
struct UiVertex {
  glm::vec2 pos, uv, local;
  glm::vec4 color, shape, outline;
  float mode;
};

inline const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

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
bool BoxStandIn(const Mesh& m, Mesh& out, float& detail);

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

GLuint CompileStage(GLenum type, const std::string& src, std::string* error);

bool Link(Program& p, const std::string& header, const char* vs, const char* fs, std::string* error);

inline void Uniform(GLint loc, const glm::vec3& v) { gl::Uniform3f(loc, v.x, v.y, v.z); }
inline void Uniform(GLint loc, const glm::vec4& v) { gl::Uniform4f(loc, v.x, v.y, v.z, v.w); }
inline void Uniform(GLint loc, const glm::mat4& m) { gl::UniformMatrix4fv(loc, 1, GL_FALSE, &m[0][0]); }

// Start, 1 / length and amount, as the shaders' FogFactor takes them.
inline glm::vec3 FogParams(const Lighting& L, float amount) {
  return {L.fogStart, 1.f / std::max(L.fogEnd - L.fogStart, 0.001f), amount};
}

void StreamBuffer(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes);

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

}  // namespace glr

struct GlRenderer::Impl {
  Font font;
  glr::MeshProgram mesh[glr::MeshProgram::kVariants];
  glr::Program sky, shadow, text, ui, uiPanel, uiFlat;
  std::unordered_map<const Mesh*, glr::GpuMesh> meshes;
  std::unordered_map<const PixelImage*, glr::GpuImage> images;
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
  std::vector<GLuint> atlas;  // one texture per page of the font
  uint64_t atlasVersion = 0;  // the font's PagesVersion() they were uploaded at

  // Framebuffers: `fbo` holds the final single-sampled image; `msFbo` is drawn into when multisampling.
  GLuint fbo = 0, colorRb = 0, depthRb = 0;
  GLuint msFbo = 0, msColorRb = 0, msDepthRb = 0;
  int fbW = 0, fbH = 0, samples = 0;
  // The 3D pass at a render scale under 1, scaled up into `fbo` (single-sampled: at a reduced
  // resolution multisampling is not worth its cost).
  GLuint sceneFbo = 0, sceneColorRb = 0, sceneDepthRb = 0;
  int sceneW = 0, sceneH = 0;

  // Scratch reused across frames.
  struct Item {
    uint64_t key;     // blended, material, per-pixel fog, mesh drawn
    float sortDepth;  // view depth; negated for blended items so they go back to front
    uint32_t index;
    const glr::GpuMesh* gpu;  // the mesh or its stand-in
  };
  struct Batch {
    size_t first, end;
  };
  std::vector<Item> items;
  std::vector<Batch> batches;
  std::vector<glr::InstanceData> instanceData;
  std::vector<glr::ShadowData> shadowData;
  std::vector<glr::TextVertex> textVerts;
  std::vector<std::vector<glr::TextVertex>> labelRuns;  // per atlas page
  std::vector<glr::UiVertex> uiVerts;
  std::vector<TextQuad> textQuads;
  // Software rasterisers bin the whole frame before any thread draws a pixel; handing over the
  // work every so many triangles lets them rasterise one part while the next is transformed.
  size_t flushTriangles = 0;
  bool software = false;  // a software rasteriser (RendererOptions::software)
  size_t sinceFlush = 0;
  int flushes = 0;

  explicit Impl(std::vector<FontFace> faces) : font(std::move(faces)) {}
  // The font's pages into `atlas`, with their mipmaps: page 0 alone, or all when pages came or went.
  void UploadAtlas(bool allPages);
  ~Impl() {
    if (!gl::Loaded()) return;
    for (auto& [k, m] : meshes) DeleteMesh(m);
    for (auto& [k, i] : images) gl::DeleteTextures(1, &i.tex);
    for (glr::Program* p : std::initializer_list<glr::Program*>{&mesh[0], &mesh[1], &mesh[2], &mesh[3], &sky, &shadow, &text, &ui, &uiPanel, &uiFlat})
      if (p->id) gl::DeleteProgram(p->id);
    GLuint buffers[] = {instanceVbo, shadowQuadVbo, shadowVbo, textVbo, uiVbo};
    gl::DeleteBuffers(5, buffers);
    GLuint vaos[] = {emptyVao, shadowVao, textVao, uiVao};
    gl::DeleteVertexArrays(4, vaos);
    gl::DeleteTextures(static_cast<GLsizei>(atlas.size()), atlas.data());
    DestroyTargets();
  }

  static void DeleteMesh(glr::GpuMesh& g);
  void DestroyTargets();
  void DestroySceneTarget();
  void EnsureTargets(int w, int h, int wantSamples);
  void EnsureSceneTarget(int w, int h);
  glr::GpuMesh& Upload(const Mesh& m);
  void Fill(glr::GpuMesh& g, const Mesh& m);
  GLuint ImageTexture(const PixelImage& img);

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
  void Prepare(const RenderList& list, const View& v);
  void DropRepeats(const RenderList& list);
  void SetFrameUniforms(const glr::MeshProgram& p, const View& v, const Lighting& L);

  // Draws batches [from, to) of `batches`; all opaque or all blended.
  void DrawBatches(const RenderList& list, size_t from, size_t to, FrameStats& stats);

  // Below the horizon the gradient is the horizon colour, which the clear already left there, so
  // the sky is only drawn inside the screen rectangle of the part above it. The view ray changes
  // linearly across the screen, so that part is the screen cut by one straight line.
  void DrawSky(const View& v, const Lighting& L, int width, int height, FrameStats& stats);
  void DrawShadows(const View& v, const Lighting& L, FrameStats& stats);
  // The labels drawn with the depth test, or those drawn on top of everything.
  void DrawLabels(const RenderList& list, const View& v, bool depthTested, FrameStats& stats);
  // Draws ui[from, to).
  void DrawUi(const RenderList& list, size_t from, size_t to, int width, int height, FrameStats& stats);
  void DrawOverlay(const RenderList& list, const UiOverlay& ov, int width, int height, FrameStats& stats);
  RenderList overlayList;  // the model being drawn, reused between overlays
};

}  // namespace vx
