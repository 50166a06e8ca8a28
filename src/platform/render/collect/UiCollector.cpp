/*
 * Searches the active object trees for canvases and turns the widgets under each into 2D items
 * appended to `out.ui`. FindCanvases hands the whole subtree of a canvas to a Walker, which adds
 * an object's own components before its children, so later items cover earlier ones. Models shown
 * on a screen go to `out.overlays` instead, marked with their place among the items. Both lists
 * are only appended to, never cleared here.
 */
#include "platform/render/collect/UiCollector.h"

#include <algorithm>

#include "platform/render/collect/PictureSet.h"
#include "platform/render/collect/SceneCollector.h"
#include "platform/ui/ModelView.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widget.h"

namespace vx {
namespace {

UiRect ToUi(const CanvasRect& r) { return {r.x, r.y, r.w, r.h}; }

Vec4 Shade(Vec4 c, float k) { return {c.x * k, c.y * k, c.z * k, c.w}; }

// A button's look comes from the image on the same object: darker while pressed,
// greyed out while it cannot be pressed.
Vec4 ButtonTint(const Button* b, Vec4 c) {
  if (!b) return c;
  if (!b->interactable) {
    // The weights add up to 0.7 and 0.12 goes on top, so colours end up between 0.12 and 0.82:
    // white becomes 0.82 grey, and pure red about (0.52, 0.27, 0.27).
    const float grey = (c.x + c.y + c.z) / 3.f;
    const Vec4 g{grey, grey, grey, c.w};
    // Keep a hint of the colour so a waiting button still says what it is.
    return {c.x * 0.25f + g.x * 0.45f + 0.12f, c.y * 0.25f + g.y * 0.45f + 0.12f, c.z * 0.25f + g.z * 0.45f + 0.12f, c.w};
  }
  return b->pressed() ? Shade(c, 0.85f) : c;
}

// Light text gets a thin dark ring so it reads over the bright world; dark text does not need it.
bool WantsOutline(const Label& l) {
  // The weights add up to 1 and green counts most: yellow (1, 1, 0) gives 0.85 and may get the
  // ring, pure green gives 0.55 and does not.
  const float light = 0.3f * l.color.x + 0.55f * l.color.y + 0.15f * l.color.z;
  return l.fontSize >= 40.f && light > 0.6f && l.color.w > 0.5f;
}

// `pictures` is null when the canvas object has no PictureSet; images are then drawn as plain
// panels.
struct Walker {
  const PictureSet* pictures;
  RenderList& out;
  std::size_t n = 0;

  void Image(const GameObject& o, const vx::Image& img) {
    CanvasRect r = img.rect();
    const Button* b = o.GetComponent<Button>();
    const bool pressed = b && b->pressed();
    if (const PixelImage* pic = pictures && !img.picture.empty() ? pictures->Find(img.picture) : nullptr) {
      // A shift of 3% with a size of 94% keeps the centre in place: a picture 200 wide starts 6
      // further in and is 188 wide.
      if (pressed) {  // pressed picture buttons shrink a little
        r.x += r.w * 0.03f;
        r.y += r.h * 0.03f;
        r.w *= 0.94f;
        r.h *= 0.94f;
      }
      UiItem it;
      it.kind = UiItem::Kind::Image;
      it.rect = ToUi(r);
      it.color = ButtonTint(b, img.color);
      it.image = pic;
      out.ui.push_back(std::move(it));
      ++n;
      return;
    }
    const Vec4 face = ButtonTint(b, img.color);
    if (b && img.color.w > 0.5f) {
      // Buttons stand on a darker lip and sink onto it while pressed.
      const float lip = std::min(14.f, r.h * 0.08f);
      // Canvas y grows upwards, so this lip shows below the face, which is added after it and
      // covers the rest. A button 100 high gets a lip of 8; from 175 up it stays at 14.
      out.Panel({r.x, r.y - lip, r.w, r.h}, Shade(face, 0.68f), img.cornerRadius);
      if (pressed) r.y -= lip * 0.7f;
      ++n;
    }
    out.Panel(ToUi(r), face, img.cornerRadius);
    ++n;
  }

  void Text(const Label& l) {
    UiItem it;
    it.kind = UiItem::Kind::Text;
    it.rect = ToUi(l.rect());
    it.text = l.text;
    it.fontSize = l.fontSize;
    it.color = l.color;
    it.align = l.align;
    it.valign = l.valign;
    it.minFontSize = l.minFontSize;
    it.wrap = l.wrap;
    if (WantsOutline(l)) it.outlineColor = {0.05f, 0.08f, 0.2f, 0.5f * l.color.w};
    else it.shadowColor = {0.f, 0.f, 0.f, 0.25f * l.color.w};
    out.ui.push_back(std::move(it));
    ++n;
  }

  void Model(const ModelView& m) {
    RenderList stage;
    SceneCollector::CollectStage(*m.stage, stage);
    if (stage.instances.empty()) return;
    UiOverlay ov;
    // The model belongs over the items added so far and under those still to come.
    ov.beforeUi = out.ui.size();
    ov.rect = ToUi(m.rect());
    ov.camera.position = m.cameraPosition;
    ov.camera.target = m.cameraTarget;
    ov.camera.fovYDegrees = m.fovYDegrees;
    ov.camera.zNear = 0.05f;
    ov.camera.zFar = 100.f;
    ov.instances = std::move(stage.instances);
    for (MeshInstance& in : ov.instances) in.tint *= m.tint;
    out.overlays.push_back(std::move(ov));
    ++n;
  }

  void Walk(const GameObject& o) {
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components()) {
      if (!c->enabled()) continue;
      if (auto* p = dynamic_cast<const Panel*>(c.get())) {
        if (p->color.w <= 0.f) continue;
        out.Panel(ToUi(p->rect()), p->color, p->cornerRadius);
        ++n;
      } else if (auto* img = dynamic_cast<const vx::Image*>(c.get())) {
        if (img->color.w <= 0.f) continue;
        Image(o, *img);
      } else if (auto* s = dynamic_cast<const Slider*>(c.get())) {
        const CanvasRect r = s->rect();
        const float radius = r.h * 0.5f;
        out.Panel(ToUi(r), s->backColor, radius);
        if (s->value() > 0.f) {
          // Never narrower than it is high, so the round ends keep their shape: a 300 by 20 bar at
          // 0.02 would be 6 wide and is drawn 20 wide. Values above 1 stop at the full width.
          const float w = std::max(r.h, r.w * std::min(s->value(), 1.f));
          out.Panel({r.x, r.y, w, r.h}, s->fillColor, radius);
          // A light stripe along the top of the fill gives it some roundness.
          out.Panel({r.x + radius * 0.5f, r.y + r.h * 0.55f, std::max(0.f, w - radius), r.h * 0.22f},
                    {1.f, 1.f, 1.f, 0.35f * s->fillColor.w}, r.h * 0.11f);
          ++n;
        }
        n += 2;
      } else if (auto* l = dynamic_cast<const Label*>(c.get())) {
        if (l->text.empty()) continue;
        Text(*l);
      } else if (auto* m = dynamic_cast<const ModelView*>(c.get())) {
        if (m->stage) Model(*m);
      }
    }
    for (const Transform* t : o.transform().children()) Walk(t->gameObject());
  }
};

// The search stops at the outermost canvas of a branch: one nested inside is walked as part of it
// and uses the outer canvas's pictures.
void FindCanvases(const GameObject& o, RenderList& out, std::size_t& n) {
  if (!o.activeInHierarchy()) return;
  if (o.GetComponent<Canvas>()) {
    Walker w{o.GetComponent<PictureSet>(), out};
    w.Walk(o);
    n += w.n;
    return;
  }
  for (const Transform* t : o.transform().children()) FindCanvases(t->gameObject(), out, n);
}

}  // namespace

std::size_t UiCollector::Collect(const Scene& scene, RenderList& out) const {
  std::size_t n = 0;
  for (GameObject* root : scene.roots()) FindCanvases(*root, out, n);
  return n;
}

}  // namespace vx
