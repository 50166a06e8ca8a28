#include "platform/render/collect/UiCollector.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Widget.h"

namespace vx {
namespace {

UiRect ToUi(const CanvasRect& r) { return {r.x, r.y, r.w, r.h}; }

Vec4 Shade(Vec4 c, float k) { return {c.x * k, c.y * k, c.z * k, c.w}; }

// A button's look comes from the image on the same object: darker while pressed,
// greyed out while it cannot be pressed.
Vec4 ButtonTint(const GameObject& o, Vec4 c) {
  const auto* b = o.GetComponent<Button>();
  if (!b) return c;
  if (!b->interactable) {
    const float grey = (c.x + c.y + c.z) / 3.f;
    return {grey * 0.75f + 0.1f, grey * 0.75f + 0.1f, grey * 0.75f + 0.1f, c.w * 0.85f};
  }
  return b->pressed() ? Shade(c, 0.8f) : c;
}

void Walk(const GameObject& o, RenderList& out, std::size_t& n) {
  if (!o.activeInHierarchy()) return;
  for (const auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (auto* p = dynamic_cast<const Panel*>(c.get())) {
      if (p->color.w <= 0.f) continue;
      out.Panel(ToUi(p->rect()), p->color, p->cornerRadius);
      ++n;
    } else if (auto* img = dynamic_cast<const Image*>(c.get())) {
      if (img->color.w <= 0.f) continue;
      CanvasRect r = img->rect();
      const auto* b = o.GetComponent<Button>();
      if (b && b->pressed()) {  // pressed buttons sink a little
        r.x += r.w * 0.03f;
        r.y += r.h * 0.03f;
        r.w *= 0.94f;
        r.h *= 0.94f;
      }
      if (img->picture == "gem") {
        UiItem it;
        it.kind = UiItem::Kind::Gem;
        it.rect = ToUi(r);
        it.color = img->color;
        out.ui.push_back(std::move(it));
      } else {
        out.Panel(ToUi(r), ButtonTint(o, img->color), img->cornerRadius);
      }
      ++n;
    } else if (auto* s = dynamic_cast<const Slider*>(c.get())) {
      const CanvasRect r = s->rect();
      const float radius = r.h * 0.5f;
      out.Panel(ToUi(r), s->backColor, radius);
      if (s->value() > 0.f) {
        const float w = std::max(r.h, r.w * s->value());
        out.Panel({r.x, r.y, w, r.h}, s->fillColor, radius);
      }
      n += 2;
    } else if (auto* l = dynamic_cast<const Label*>(c.get())) {
      if (l->text.empty()) continue;
      UiItem it;
      it.kind = UiItem::Kind::Text;
      it.rect = ToUi(l->rect());
      it.text = l->text;
      it.fontSize = l->fontSize;
      it.color = l->color;
      it.align = l->align;
      it.valign = l->valign;
      it.shadowColor = {0.f, 0.f, 0.f, 0.35f * l->color.w};
      out.ui.push_back(std::move(it));
      ++n;
    }
  }
  for (const Transform* t : o.transform().children()) Walk(t->gameObject(), out, n);
}

void FindCanvases(const GameObject& o, RenderList& out, std::size_t& n) {
  if (!o.activeInHierarchy()) return;
  if (o.GetComponent<Canvas>()) {
    Walk(o, out, n);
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
