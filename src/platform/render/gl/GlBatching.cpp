// The instances of a frame: culled, sorted into batches of one mesh and material, drawn instanced.
#include "platform/render/gl/GlRendererImpl.h"

namespace vx {

using namespace glr;

void GlRenderer::Impl::Prepare(const RenderList& list, const View& v) {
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
    // Wholly past the fog every face is the fog's colour: the outline is all that shows.
    // Exact only at full fog (a material fog above 1 would push colours past it).
    if (in.mesh->fogged && !transparent && in.material->fog == 1.f && nearest > L.fogEnd) {
      if (in.mesh->fogged->Empty()) continue;
      drawn = &Upload(*in.mesh->fogged);
    } else if (g->standIn) {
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
  DropRepeats(list);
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

// An opaque instance exactly like another (mesh, material, transform, tint) draws the very same
// pixels at the very same depth again, which a software rasteriser pays for in full (scenes that
// lay pieces end to end with overlaps make such twins). They sort next to each other: same key,
// same depth.
void GlRenderer::Impl::DropRepeats(const RenderList& list) {
  auto same = [&](const Item& a, const Item& b) {
    if (a.key != b.key || a.sortDepth != b.sortDepth || (a.key >> 63) != 0) return false;
    const MeshInstance &x = list.instances[a.index], &y = list.instances[b.index];
    return x.world == y.world && x.tint == y.tint;
  };
  size_t kept = 0;
  for (size_t k = 0; k < items.size(); ++k) {
    bool repeat = false;
    for (size_t j = kept; j-- > 0 && items[j].key == items[k].key && items[j].sortDepth == items[k].sortDepth;)
      if (same(items[j], items[k])) {
        repeat = true;
        break;
      }
    if (!repeat) items[kept++] = items[k];
  }
  items.resize(kept);
}

// Draws batches from `from` up to but not including `to`. Program, material and culling are
// remembered only within this call, so the first batch sets them whatever was bound before.
void GlRenderer::Impl::DrawBatches(const RenderList& list, size_t from, size_t to, FrameStats& stats) {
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
      // Uniform values belong to a program, so the material has to be sent again after a switch.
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
    // The attribute pointers below take their data from the buffer bound at this moment.
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const auto perInstance = static_cast<size_t>(g.indexCount / 3);
    stats.batches++;
    // Big batches go in pieces so the work can be handed over at the chunk size.
    for (size_t at = batch.first; at < batch.end;) {
      size_t count = batch.end - at;
      // The first chunks are smaller so the rasteriser starts early in the frame.
      const size_t limit = flushTriangles >> (flushes < 2 ? 2 - flushes : 0);
      if (flushTriangles > 0) {
        // Rounded up to whole instances, at least one. With a limit of 10000, 4000 triangles
        // already sent and 700 per instance, room is 6000 and 9 instances go out, just reaching
        // the limit.
        const size_t room = limit > sinceFlush ? limit - sinceFlush : 1;
        count = std::min(count, std::max<size_t>(1, (room + perInstance - 1) / perInstance));
      }
      // GL 3.3 has no base instance for draws, so the attribute pointers are moved to the chunk's
      // first instance instead.
      const size_t base = at * sizeof(InstanceData);
      for (GLuint c = 0; c < 4; ++c)
        gl::VertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), Offset(base + c * sizeof(glm::vec4)));
      gl::DrawElementsInstanced(GL_TRIANGLES, g.indexCount, g.indexType, nullptr, static_cast<GLsizei>(count));
      stats.drawCalls++;
      stats.instances += count;
      stats.triangles += perInstance * count;
      sinceFlush += perInstance * count;
      // The limit grows with the flush count: a quarter of flushTriangles, then half, then the
      // full size.
      if (flushTriangles > 0 && sinceFlush >= limit) {
        gl::Flush();
        sinceFlush = 0;
        ++flushes;
      }
      at += count;
    }
  }
}

}  // namespace vx
