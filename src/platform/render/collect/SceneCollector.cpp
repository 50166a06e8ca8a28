#include "platform/render/collect/SceneCollector.h"

#include "platform/render/components/Animator.h"
#include "platform/render/components/Label3D.h"
#include "platform/render/components/ParticleEffect.h"
#include "platform/render/components/Renderer.h"
#include "platform/render/scene/CharacterRig.h"

namespace vx {
namespace {

const Animator* FindAnimator(const GameObject& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (auto* a = t->gameObject().GetComponent<Animator>()) return a;
  return nullptr;
}

CharacterPose PoseOf(const Animator* a) {
  if (!a) return CharacterPose::Idle;
  if (a->GetBool("isDancing")) return CharacterPose::Dance;
  if (a->GetBool("isTrapped")) return CharacterPose::Trapped;
  if (a->GetBool("isIdle")) return CharacterPose::Idle;
  if (a->GetBool("isRunning")) return CharacterPose::Run;
  return CharacterPose::Idle;
}

const Mesh& DebrisCube() {
  static const Mesh m = meshes::Box({1.f, 1.f, 1.f});
  return m;
}
const Material& DebrisMaterial() {
  static const Material m{glm::vec4(1.f)};
  return m;
}

}  // namespace

CollectStats SceneCollector::Collect(const Scene& scene, RenderList& out) const {
  CollectStats stats;
  out.instances.clear();
  out.shadows.clear();
  out.labels.clear();
  float camZ = 0.f;
  if (const SceneCamera* cam = scene.mainCamera()) {
    const Transform& t = cam->transform();
    out.camera.position = t.position();
    out.camera.target = t.position() + t.forward();
    out.camera.up = t.up();
    out.camera.fovYDegrees = cam->fieldOfView;
    out.camera.zNear = cam->nearClip;
    out.camera.zFar = cam->farClip;
    out.camera.useMatrices = false;
    camZ = out.camera.position.z;
  }
  scene.ForEachObject([&](const GameObject& o) {
    if (!o.activeInHierarchy()) return;
    const auto& comps = o.components();
    if (comps.empty()) return;
    const Vec3 p = o.transform().position();
    const bool visibleZ = p.z <= camZ + viewAhead && p.z >= camZ - viewBehind;
    for (const auto& c : comps) {
      if (!c->enabled()) continue;
      if (auto* mr = dynamic_cast<const MeshRenderer*>(c.get())) {
        if (!mr->mesh || !mr->material) continue;
        if (!visibleZ) {
          ++stats.culled;
          continue;
        }
        out.instances.push_back({mr->mesh, mr->material, o.transform().localToWorld(), mr->tint, mr->castsShadow});
        ++stats.meshes;
      } else if (auto* cr = dynamic_cast<const CharacterRenderer*>(c.get())) {
        if (!cr->look) continue;
        if (!visibleZ) {
          ++stats.culled;
          continue;
        }
        const Animator* a = FindAnimator(o);
        const PoseTransforms pose = EvaluatePose(PoseOf(a), a ? a->normalizedTime : 0.f);
        Mat4 root = o.transform().localToWorld();
        if (cr->scale != 1.f) root = glm::scale(root, Vec3(cr->scale));
        if (cr->material) {
          // The damage flash: the whole figure takes the flash colour.
          CharacterLook flash = *cr->look;
          for (auto& slot : flash.palette) slot = cr->material->baseColor;
          AppendCharacter(out, flash, root, pose, cr->castsShadow);
        } else {
          AppendCharacter(out, *cr->look, root, pose, cr->castsShadow);
        }
        ++stats.characters;
      } else if (auto* l = dynamic_cast<const Label3D*>(c.get())) {
        if (l->text.empty() || !visibleZ) continue;
        TextLabel3D t;
        t.text = l->text;
        t.position = p;
        t.size = l->size * o.transform().lossyScale().y;
        t.color = l->color;
        t.billboard = l->billboard;
        t.orientation = o.transform().rotation();
        out.labels.push_back(std::move(t));
        ++stats.labels;
      } else if (auto* fx = dynamic_cast<const ParticleEffect*>(c.get())) {
        if (visibleZ) fx->system().Append(out, DebrisCube(), DebrisMaterial());
      }
    }
  });
  return stats;
}

}  // namespace vx
