/*
 * Turns game objects into the flat RenderList that gets drawn. Collect does it for a whole scene:
 * it empties the list, fills in the camera, starts the detail selector from that camera, then
 * walks the objects, culling by world z and choosing detail levels. Labels need a second pass once
 * all are known, to drop the overlapping ones and order those drawn over the scene. CollectStage
 * appends one object and its children to an existing list, with no culling, detail levels or
 * labels.
 */
#include "platform/render/collect/SceneCollector.h"

#include <algorithm>

#include "platform/render/components/Animator.h"
#include "platform/render/components/Label3D.h"
#include "platform/render/components/ParticleEffect.h"
#include "platform/render/components/Renderer.h"
#include "platform/render/scene/CharacterRig.h"

namespace vx {
namespace {

// Starts at the object itself and climbs, so the nearest animator wins and one on a parent serves
// the figures below it.
const Animator* FindAnimator(const GameObject& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (auto* a = t->gameObject().GetComponent<Animator>()) return a;
  return nullptr;
}

// The pose is the state the animator's graph has reached, named after the rig's poses; any other
// state, or no animator, stands idle.
CharacterPose PoseOf(const Animator* a) {
  if (!a) return CharacterPose::Idle;
  if (a->state == "Run") return CharacterPose::Run;
  if (a->state == "Trapped") return CharacterPose::Trapped;
  if (a->state == "Dance") return CharacterPose::Dance;
  return CharacterPose::Idle;
}

// Built on the first call and kept until the program ends, so its address stays the same from
// frame to frame.
const Mesh& DebrisCube() {
  static const Mesh m = meshes::Box({1.f, 1.f, 1.f});
  return m;
}
const Material& DebrisMaterial() {
  // Debris glows a little so that dark pieces still read against the ground.
  static const Material m{glm::vec4(1.f), glm::vec3(0.12f)};
  return m;
}

// The z range a box of local bounds covers once moved by `world`.
std::pair<float, float> WorldZRange(const Mat4& world, const Vec3& lo, const Vec3& hi) {
  float zMin = 1e30f, zMax = -1e30f;
  // The bits of i pick the corner: i = 5 takes hi.x, lo.y and hi.z. All eight are needed because a
  // rotation can make any of them the nearest or farthest.
  for (int i = 0; i < 8; ++i) {
    const Vec4 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z, 1.f};
    const float z = (world * corner).z;
    zMin = std::min(zMin, z);
    zMax = std::max(zMax, z);
  }
  return {zMin, zMax};
}

// A label's screen footprint in normalised device units; empty when behind the camera.
struct LabelBox {
  glm::vec2 lo{0.f}, hi{0.f};
  bool valid = false;
};
// The index holds only while the label list keeps its order, so GiveWay must run before any
// sorting.
struct PlacedLabel {
  std::size_t index;  // in the list
  LabelBox box;
  int yieldRank;
};

LabelBox ScreenBox(const TextLabel3D& t, const Camera& camera, float aspect) {
  const glm::mat4 viewProj = camera.Projection(aspect) * camera.View();
  const glm::vec4 c = viewProj * glm::vec4(t.position, 1.f);
  if (c.w <= 1e-4f) return {};
  // Line height on screen from the projection's vertical scale; letters about 0.62 of it wide.
  const float h = t.size * camera.Projection(aspect)[1][1] / c.w;
  std::size_t glyphs = 0;
  bool inTag = false;
  for (unsigned char ch : t.text) {
    if (ch == '<') inTag = true;
    // Counts characters, not bytes: UTF-8 continuation bytes and everything from '<' to '>' are
    // skipped, so "<b>Hé</b>" gives 2.
    if (!inTag && (ch & 0xC0u) != 0x80u) ++glyphs;
    if (ch == '>') inTag = false;
  }
  // Device units span the full width as well as the full height, hence the division by aspect: h =
  // 0.1 with 4 glyphs at aspect 0.5 gives 0.496.
  const float w = h * 0.62f * static_cast<float>(glyphs) / aspect;
  const glm::vec2 centre = glm::vec2(c) / c.w;
  LabelBox b;
  b.lo = centre - glm::vec2(w * 0.5f, h * 0.5f);
  b.hi = centre + glm::vec2(w * 0.5f, h * 0.5f);
  b.valid = true;
  return b;
}

// Labels leave the picture wherever they would cover one of a lower rank.
void GiveWay(const std::vector<PlacedLabel>& placed, std::vector<TextLabel3D>& labels, CollectStats& stats) {
  std::vector<char> drop(labels.size(), 0);
  bool any = false;
  // Only a label with a rank above 0 can be dropped, and only for one of strictly lower rank;
  // equals may overlap. A label that is itself dropped still counts as an obstacle, so the outcome
  // does not depend on the order of the list.
  for (const PlacedLabel& y : placed) {
    if (y.yieldRank <= 0 || !y.box.valid) continue;
    for (const PlacedLabel& o : placed) {
      if (o.yieldRank >= y.yieldRank || !o.box.valid) continue;
      const bool overlap = y.box.lo.x < o.box.hi.x && o.box.lo.x < y.box.hi.x && y.box.lo.y < o.box.hi.y &&
                           o.box.lo.y < y.box.hi.y;
      if (!overlap) continue;
      drop[y.index] = 1;
      --stats.labels;
      any = true;
      // Stopping at the first overlap keeps stats.labels from being lowered twice for one label.
      break;
    }
  }
  if (!any) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (drop[i]) continue;
    if (kept != i) labels[kept] = std::move(labels[i]);  // a self-move would empty the text
    ++kept;
  }
  labels.resize(kept);
}

// `lod` null: the full figure (close-up views).
void AppendCharacterOf(const GameObject& o, const CharacterRenderer& cr, RenderList& out, LodSelector* lod = nullptr) {
  const Animator* a = FindAnimator(o);
  const PoseTransforms pose = EvaluatePose(PoseOf(a), a ? a->normalizedTime : 0.f);
  Mat4 root = o.transform().localToWorld();
  if (cr.scale != 1.f) root = glm::scale(root, Vec3(cr.scale));
  int level = 0;
  if (lod) {
    // The length of the root's y column is its vertical scale, cr.scale included, so a figure
    // scaled by 2 counts as twice as tall.
    const float tall = kCharacterHeight * glm::length(Vec3(root[1]));
    level = lod->Level(&cr, kCharacterLodPixels, lod->PixelsTall(Vec3(root * Vec4(0.f, 0.5f * kCharacterHeight, 0.f, 1.f)), tall));
  }
  if (cr.material) {
    // The damage flash: the whole figure takes the flash colour.
    CharacterLook flash = *cr.look;
    // Recolours a copy, so the look itself keeps its palette for when the flash ends.
    for (auto& slot : flash.palette) slot = cr.material->baseColor;
    AppendCharacter(out, flash, root, pose, cr.castsShadow, level);
  } else {
    AppendCharacter(out, *cr.look, root, pose, cr.castsShadow, level);
  }
}

}  // namespace

void SceneCollector::CollectStage(const GameObject& root, RenderList& into) {
  // Returning here skips the children too.
  if (!root.activeInHierarchy()) return;
  for (const auto& c : root.components()) {
    if (!c->enabled()) continue;
    if (auto* mr = dynamic_cast<const MeshRenderer*>(c.get())) {
      if (const Mesh* mesh = mr->Drawn(); mesh && mr->material)
        into.instances.push_back({mesh, mr->material, root.transform().localToWorld(), mr->tint, false});
    } else if (auto* cr = dynamic_cast<const CharacterRenderer*>(c.get())) {
      if (cr->look) AppendCharacterOf(root, *cr, into);
    } else if (auto* fx = dynamic_cast<const ParticleEffect*>(c.get())) {
      fx->system().Append(into, DebrisCube(), DebrisMaterial());
    }
  }
  for (const Transform* t : root.transform().children()) CollectStage(t->gameObject(), into);
}

const SceneCollector::Bounds& SceneCollector::BoundsOf(const Mesh& mesh) const {
  Bounds& b = bounds_[&mesh];
  // Bounds are worked out again when the mesh's version or vertex count differs from the cached
  // one. A new entry or an empty mesh has 0 vertices and is refreshed on each call.
  if (b.version != mesh.version || b.vertices != mesh.VertexCount() || b.vertices == 0) {
    b.min = mesh.Empty() ? Vec3(0.f) : mesh.BoundsMin();
    b.max = mesh.Empty() ? Vec3(0.f) : mesh.BoundsMax();
    b.version = mesh.version;
    b.vertices = mesh.VertexCount();
  }
  return b;
}

CollectStats SceneCollector::Collect(const Scene& scene, RenderList& out) const {
  CollectStats stats;
  out.instances.clear();
  out.shadows.clear();
  out.labels.clear();
  const float aspect = scene.screenSize().y > 0.f ? scene.screenSize().x / scene.screenSize().y : 0.5625f;
  float camZ = 0.f;
  // Without a main camera the list keeps the camera it came with, and the z window is laid around
  // 0.
  if (const SceneCamera* cam = scene.mainCamera()) {
    const Transform& t = cam->transform();
    out.camera.position = t.position();
    out.camera.target = t.position() + t.forward();
    out.camera.up = t.up();
    out.camera.fovYDegrees = cam->VerticalFieldOfView(aspect);
    out.camera.zNear = cam->nearClip;
    out.camera.zFar = cam->farClip;
    out.camera.useMatrices = false;
    camZ = out.camera.position.z;
  }
  const float nearZ = camZ - viewBehind, farZ = camZ + viewAhead;
  // Fogged meshes stay in the list at least as far as the camera's far plane, even where viewAhead
  // ends sooner.
  const float skylineZ = camZ + std::max(viewAhead, out.camera.zFar);
  const float screenHeight = scene.screenSize().y;
  // Needs out.camera filled in, and must come before the walk, which measures sizes against this
  // view.
  lod_.BeginFrame(out.camera, screenHeight > 0.f ? screenHeight : fallbackScreenHeight);
  std::vector<PlacedLabel> placed;
  scene.ForEachObject([&](const GameObject& o) {
    if (!o.activeInHierarchy()) return;
    const auto& comps = o.components();
    if (comps.empty()) return;
    const Vec3 p = o.transform().position();
    // Tests the origin only. That decides for characters, labels and particles; a mesh outside
    // gets a second test with its bounds, since a long one can reach into view.
    const bool visibleZ = p.z <= farZ && p.z >= nearZ;
    for (const auto& c : comps) {
      if (!c->enabled()) continue;
      if (auto* mr = dynamic_cast<const MeshRenderer*>(c.get())) {
        const Mesh* mesh = mr->Drawn();
        if (!mesh || !mr->material) continue;
        const Mat4 world = o.transform().localToWorld();
        if (!visibleZ) {
          const Bounds& b = BoundsOf(*mesh);
          const auto [zMin, zMax] = WorldZRange(world, b.min, b.max);
          if (zMax < nearZ || zMin > (mesh->fogged ? skylineZ : farZ)) {
            ++stats.culled;
            continue;
          }
        }
        if (mesh->farther.mesh != nullptr) {
          const Bounds& b = BoundsOf(*mesh);
          const Vec3 center = Vec3(world * Vec4((b.min + b.max) * 0.5f, 1.f));
          const Vec3 size = b.max - b.min;
          // World-axis extents of the turned box: a size of 2 by 1 by 4 turned 90 degrees about y
          // becomes 4 by 1 by 2, and the largest, 4, is what gets measured on screen.
          const Vec3 ext = glm::abs(Vec3(world[0])) * size.x + glm::abs(Vec3(world[1])) * size.y +
                           glm::abs(Vec3(world[2])) * size.z;
          // Keyed by renderer, so objects sharing a mesh hold their levels separately. The size
          // comes from the nearest mesh's bounds, so a change of level does not alter it.
          mesh = &lod_.Pick(mr, *mesh, lod_.PixelsTall(center, std::max({ext.x, ext.y, ext.z})));
        }
        out.instances.push_back({mesh, mr->material, world, mr->tint, mr->castsShadow});
        ++stats.meshes;
      } else if (auto* cr = dynamic_cast<const CharacterRenderer*>(c.get())) {
        if (!cr->look) continue;
        if (!visibleZ) {
          ++stats.culled;
          continue;
        }
        AppendCharacterOf(o, *cr, out, &lod_);
        ++stats.characters;
      } else if (auto* l = dynamic_cast<const Label3D*>(c.get())) {
        if (l->text.empty() || !visibleZ) continue;
        if (l->maxDistance > 0.f && glm::distance(p, out.camera.position) > l->maxDistance) continue;
        TextLabel3D t;
        t.text = l->text;
        t.position = p;
        t.size = l->size * o.transform().lossyScale().y;
        t.color = l->color;
        t.billboard = l->billboard;
        t.orientation = o.transform().rotation();
        t.plate = l->plate;
        t.depthTest = !l->onTop;
        t.sortDepth = glm::distance(p, out.camera.position);
        // Drawn under the letters, the ring makes them read over any background.
        if (l->plate.w <= 0.f) t.outline = l->outline;
        // The box and index must be taken before the push, which moves the text out of t.
        placed.push_back({out.labels.size(), ScreenBox(t, out.camera, aspect), l->yieldRank});
        out.labels.push_back(std::move(t));
        ++stats.labels;
      } else if (auto* fx = dynamic_cast<const ParticleEffect*>(c.get())) {
        if (visibleZ) fx->system().Append(out, DebrisCube(), DebrisMaterial());
      }
    }
  });
  GiveWay(placed, out.labels, stats);
  // Labels over the scene come last, far to near.
  const auto onTop = std::stable_partition(out.labels.begin(), out.labels.end(),
                                           [](const TextLabel3D& t) { return t.depthTest; });
  // Without a depth test the later label covers the earlier one, so the nearest must come last.
  // Equal distances keep their scene order.
  std::stable_sort(onTop, out.labels.end(),
                   [](const TextLabel3D& a, const TextLabel3D& b) { return a.sortDepth > b.sortDepth; });
  // Runs after the walk, when everything drawn has asked for its level; what was culled is
  // forgotten and picks a fresh level on its return.
  lod_.Prune();
  return stats;
}

}  // namespace vx
