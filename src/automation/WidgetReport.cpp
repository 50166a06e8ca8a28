#include "automation/WidgetReport.h"

#include "automation/bot/Session.h"
#include "platform/render/scene/Font.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widget.h"

namespace vexa {

namespace {

using nlohmann::json;

json Fractions(const vx::CanvasRect& r, vx::Vec2 screen) {
  const vx::Vec2 lo = vx::Canvas::CanvasToScreen({r.x, r.y}, screen) / screen;
  const vx::Vec2 hi = vx::Canvas::CanvasToScreen({r.x + r.w, r.y + r.h}, screen) / screen;
  return json::array({lo.x, lo.y, hi.x, hi.y});
}

// Labels in drawing order, as the screens draw them: only under a canvas, only what shows.
void CollectTexts(const vx::GameObject& o, bool underCanvas, const vx::Font& font, vx::Vec2 screen,
                  json& out) {
  if (!o.activeInHierarchy()) return;
  underCanvas = underCanvas || o.GetComponent<vx::Canvas>() != nullptr;
  if (underCanvas) {
    for (const auto& c : o.components()) {
      const auto* l = dynamic_cast<const vx::Label*>(c.get());
      if (!l || !l->enabled() || l->text.empty() || l->color.w <= 0.f) continue;
      const float pixelsPerUnit =
          vx::Canvas::CanvasToScreen({1.f, 0.f}, screen).x - vx::Canvas::CanvasToScreen({0.f, 0.f}, screen).x;
      out.push_back({{"name", o.name},
                     {"text", l->text},
                     {"rect", Fractions(l->InkRect(font).value_or(l->rect()), screen)},
                     {"height", l->fontSize * pixelsPerUnit}});
    }
  }
  for (const vx::Transform* t : o.transform().children())
    CollectTexts(t->gameObject(), underCanvas, font, screen, out);
}

}  // namespace

json WidgetReport(bot::Session& s, const vx::Font& font) {
  json list = json::array();
  json at = json::object();
  json rects = json::object();
  const vx::Vec2 screen = s.screen();
  s.scene().ForEachObject([&](vx::GameObject& o) {
    if (auto* b = o.GetComponent<vx::Button>(); b && b->Pressable()) {
      list.push_back(o.name);
      const vx::Vec2 c = vx::Canvas::CanvasToScreen(b->rect().center(), screen) / screen;
      at[o.name] = json::array({c.x, c.y});
      rects[o.name] = Fractions(b->rect(), screen);
    }
  });
  json texts = json::array();
  for (const vx::GameObject* root : s.scene().roots()) CollectTexts(*root, false, font, screen, texts);
  return {{"widgets", list}, {"at", at}, {"rects", rects}, {"texts", texts}};
}

}  // namespace vexa
