// Meshes, images and render targets as GPU objects, made once and remade when they change.
#include "platform/render/gl/GlRendererImpl.h"

namespace vx {

using namespace glr;

namespace glr {

// Tests whether a mesh is a box whose edges may be bevelled or rounded, with one flat colour per
// side. Triangles lying on a side add to that side's area and all the rest widen the edge band;
// the mesh passes if the band is narrow and each side is covered inside it. `out` and `detail` are
// written only on success.
bool BoxStandIn(const Mesh& m, Mesh& out, float& detail) {
  if (m.TriangleCount() <= 12 || m.normals.size() < m.positions.size() || m.colors.size() < m.positions.size())
    return false;
  const glm::vec3 lo = m.BoundsMin(), hi = m.BoundsMax(), size = hi - lo;
  const float smallest = std::min({size.x, size.y, size.z});
  // Written as a negation so that NaN sizes are rejected along with flat meshes.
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
        // The first corner seen fixes the side's colour and any other must match it exactly.
        // Colours of edge triangles are not compared.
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
      // The second smallest distance tells how far the point is from the nearest edge: a bevel
      // corner at distances 0, 0.05 and 0.5 widens the band to 0.05.
      band = std::max(band, d[1]);
    }
  }
  if (band > 0.25f * smallest) return false;
  for (int face = 0; face < 6; ++face) {
    const int axis = face / 2;
    const float u = size[(axis + 1) % 3] - 2.f * band, v = size[(axis + 2) % 3] - 2.f * band;
    // Each side must fill at least its rectangle inside the band, which rejects holes and missing
    // sides. For a unit cube with a band of 0.05 that is 0.9 * 0.9 * 0.999, about 0.809.
    if (!colored[face] || area[face] < u * v * 0.999f) return false;
  }
  out = meshes::Box(size);
  for (size_t i = 0; i < out.positions.size(); ++i) {
    out.positions[i] += (lo + hi) * 0.5f;
    const glm::vec3& n = out.normals[i];
    const int axis = std::abs(n.x) > 0.5f ? 0 : std::abs(n.y) > 0.5f ? 1 : 2;
    // Uses the same numbering as the loop above, axis * 2 plus 1 for the positive side, so +y
    // reads colour 3.
    out.colors[i] = color[axis * 2 + (n[axis] > 0.f ? 1 : 0)];
  }
  detail = band;
  return true;
}

void StreamBuffer(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
  gl::BindBuffer(target, buffer);
  // Orphan (or grow) so the driver need not wait for last frame's draws.
  if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
  gl::BufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  if (bytes > 0) gl::BufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace glr

// Leaves the names in `g` as they were. Fill makes new ones only when `vao` is 0, so the entry
// must be dropped or reset after this.
void GlRenderer::Impl::DeleteMesh(GpuMesh& g) {
  if (g.standIn) DeleteMesh(*g.standIn);
  gl::DeleteVertexArrays(1, &g.vao);
  gl::DeleteBuffers(1, &g.vbo);
  gl::DeleteBuffers(1, &g.ibo);
}

void GlRenderer::Impl::DestroyTargets() {
  GLuint fbs[] = {fbo, msFbo};
  gl::DeleteFramebuffers(2, fbs);
  GLuint rbs[] = {colorRb, depthRb, msColorRb, msDepthRb};
  gl::DeleteRenderbuffers(4, rbs);
  // GL ignores zero names on deletion, so this can run before anything was made or twice in a row.
  // The zero `fbo` also makes EnsureTargets rebuild even at an unchanged size.
  fbo = msFbo = colorRb = depthRb = msColorRb = msDepthRb = 0;
  DestroySceneTarget();
}

void GlRenderer::Impl::DestroySceneTarget() {
  gl::DeleteFramebuffers(1, &sceneFbo);
  GLuint rbs[] = {sceneColorRb, sceneDepthRb};
  gl::DeleteRenderbuffers(2, rbs);
  sceneFbo = sceneColorRb = sceneDepthRb = 0;
  sceneW = sceneH = 0;
}

namespace {

GLuint MakeRenderbuffer(GLenum format, int samples, int w, int h) {
  GLuint rb = 0;
  gl::GenRenderbuffers(1, &rb);
  gl::BindRenderbuffer(GL_RENDERBUFFER, rb);
  if (samples > 0) gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
  else gl::RenderbufferStorage(GL_RENDERBUFFER, format, w, h);
  return rb;
}

// A framebuffer with a colour and a depth renderbuffer of the same size and samples.
GLuint MakeTarget(int w, int h, int samples, GLuint& color, GLuint& depth) {
  // The new framebuffer stays bound on return, so callers must bind the one they mean to draw to.
  GLuint fb = 0;
  gl::GenFramebuffers(1, &fb);
  gl::BindFramebuffer(GL_FRAMEBUFFER, fb);
  color = MakeRenderbuffer(GL_RGBA8, samples, w, h);
  depth = MakeRenderbuffer(GL_DEPTH_COMPONENT24, samples, w, h);
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  return fb;
}

}  // namespace

void GlRenderer::Impl::EnsureTargets(int w, int h, int wantSamples) {
  if (w == fbW && h == fbH && fbo != 0) return;
  DestroyTargets();
  fbW = w;
  fbH = h;
  GLint maxSamples = 0;
  gl::GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Asking for 8 samples where the driver allows 4 gives 4. At 0 no multisampled target is made
  // and `msFbo` stays 0.
  samples = std::min(wantSamples, static_cast<int>(maxSamples));
  // The final image keeps a depth buffer even when multisampled: model views on screens and a
  // scaled-down 3D pass draw into it directly.
  fbo = MakeTarget(w, h, 0, colorRb, depthRb);
  if (samples > 0) msFbo = MakeTarget(w, h, samples, msColorRb, msDepthRb);
}

void GlRenderer::Impl::EnsureSceneTarget(int w, int h) {
  if (w == sceneW && h == sceneH && sceneFbo != 0) return;
  DestroySceneTarget();
  sceneFbo = MakeTarget(w, h, 0, sceneColorRb, sceneDepthRb);
  sceneW = w;
  sceneH = h;
}

GpuMesh& GlRenderer::Impl::Upload(const Mesh& m) {
  // Entries are keyed by the mesh's address. The counts are compared as well as the version, so a
  // changed size is noticed even if the version is the same; an edit that keeps all three goes
  // unseen.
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
    // The GL objects go first, while the struct still holds their names. `detail` keeps its old
    // value, so it means something only while `standIn` is set.
    DeleteMesh(*g.standIn);
    g.standIn.reset();
  }
  return g;
}

void GlRenderer::Impl::Fill(GpuMesh& g, const Mesh& m) {
  if (g.vao == 0) {
    gl::GenVertexArrays(1, &g.vao);
    gl::GenBuffers(1, &g.vbo);
    gl::GenBuffers(1, &g.ibo);
    // Given once with the GL names; later refills keep it.
    g.serial = nextMeshSerial++;
  }
  // Flat meshes repeat each corner per triangle; corners that are equal in every attribute
  // (the two halves of a quad) are shared so the vertex shader runs once for them.
  std::vector<MeshVertex> verts;
  verts.reserve(m.positions.size());
  // Maps each source vertex to its shared one. A quad stored as A B C A C D yields four vertices
  // and the map 0 1 2 0 2 3.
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
    // Compares bytes, as the hash does, so equal keys always hash alike. 0.0 and -0.0 count as
    // different, which only costs a shared vertex.
    bool operator()(const MeshVertex& a, const MeshVertex& b) const { return std::memcmp(&a, &b, sizeof a) == 0; }
  };
  std::unordered_map<MeshVertex, uint32_t, Hash, Eq> unique;
  unique.reserve(m.positions.size());
  for (size_t i = 0; i < m.positions.size(); ++i) {
    MeshVertex v;
    // Clears any padding too, since hash and comparison read every byte of the struct.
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
    // Checked against the source vertex count, because these indices have not been remapped yet.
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
  // These are the mesh shader's instance rows and tint. They advance once per instance; their
  // pointers are not set here.
  for (GLuint a = 3; a <= 6; ++a) {
    gl::EnableVertexAttribArray(a);
    gl::VertexAttribDivisor(a, 1);
  }
  // The index buffer binding is part of the vertex array's state, so this must happen while
  // `g.vao` is bound.
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  // Counts the vertices left after sharing. The highest index is then at most 65534, which keeps
  // clear of 65535, the value WebGL2 always takes as primitive restart.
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
  // Source counts, not the reduced ones, since Upload compares them with the mesh.
  g.vertexCount = m.positions.size();
  g.sourceIndexCount = m.indices.size();
  g.bmin = m.BoundsMin();
  g.bmax = m.BoundsMax();
  g.center = (g.bmin + g.bmax) * 0.5f;
  g.half = (g.bmax - g.bmin) * 0.5f;
}

GLuint GlRenderer::Impl::ImageTexture(const PixelImage& img) {
  GpuImage& g = images[&img];
  if (g.tex != 0 && g.version == img.version && g.w == img.width && g.h == img.height) return g.tex;
  if (g.tex == 0) gl::GenTextures(1, &g.tex);
  gl::BindTexture(GL_TEXTURE_2D, g.tex);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // An empty image or one with too few bytes becomes a single white texel. Widening before the
  // multiplication keeps large sizes from overflowing int.
  const bool ok = img.width > 0 && img.height > 0 && img.rgba.size() >= static_cast<size_t>(img.width) * img.height * 4;
  const uint8_t white[4] = {255, 255, 255, 255};
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ok ? img.width : 1, ok ? img.height : 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 ok ? img.rgba.data() : white);
  // The default minifying filter expects mipmaps; with none uploaded, the texture would be
  // incomplete without this.
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Records the image's own size even for the white texel, so a bad image is not uploaded again
  // until its version or size changes.
  g.version = img.version;
  g.w = img.width;
  g.h = img.height;
  return g.tex;
}

}  // namespace vx
