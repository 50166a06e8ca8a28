/*
 * Reads the scene as it stands and reports its pressable buttons and its visible texts. Buttons
 * are gathered in one pass over all objects. Texts take a second walk from the roots in tree
 * order, which notes labels and opaque fills as it meets them; only when it is over can a label be
 * tested against the fills that came later. Positions leave as fractions of the session's screen,
 * while text heights are in pixels.
 */
#include "automation/WidgetReport.h"

#include <algorithm>
#include <vector>

#include "automation/bot/Session.h"
#include "platform/render/scene/Font.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widget.h"

namespace vexa {

namespace {

using nlohmann::json;

// Both corners are converted as points, and the size never by itself, so that any offset in the
// canvas mapping is taken into account.
json Fractions(const vx::CanvasRect& r, vx::Vec2 screen) {
  const vx::Vec2 lo = vx::Canvas::CanvasToScreen({r.x, r.y}, screen) / screen;
  const vx::Vec2 hi = vx::Canvas::CanvasToScreen({r.x + r.w, r.y + r.h}, screen) / screen;
  return json::array({lo.x, lo.y, hi.x, hi.y});
}

// Shared edges count as inside. A single cover has to hold the whole rectangle; two that hide half
// each do not hide it.
bool Inside(const vx::CanvasRect& r, const vx::CanvasRect& cover) {
  return r.x >= cover.x && r.y >= cover.y && r.x + r.w <= cover.x + cover.w && r.y + r.h <= cover.y + cover.h;
}

// The labels an eye can see, in drawing order as the screens draw them: under a canvas, shown, and
// not hidden under a fill drawn after them that lets less than a tenth through (a card, a button,
// a full-screen ad's shade).
class TextWalk {
 public:
  TextWalk(const vx::Font& font, vx::Vec2 screen) : font_(font), screen_(screen) {}

  // An inactive object ends the walk for its whole subtree. An object's own components come before
  // its children, so a panel's fill is noted ahead of the labels beneath it in the tree and does
  // not hide them.
  void Collect(const vx::GameObject& o, bool underCanvas) {
    if (!o.activeInHierarchy()) return;
    underCanvas = underCanvas || o.GetComponent<vx::Canvas>() != nullptr;
    for (const auto& c : o.components()) {
      if (!underCanvas || !c->enabled()) continue;
      // The number of covers so far is stored with the label as its place in the drawing order.
      // Where the font yields no ink rectangle, the label's box stands in.
      if (const auto* l = dynamic_cast<const vx::Label*>(c.get()); l && !l->text.empty() && l->color.w > 0.f)
        texts_.push_back({l, l->InkRect(font_).value_or(l->rect()), l->Fitted(font_).size, covers_.size()});
      else if (const auto* p = dynamic_cast<const vx::Panel*>(c.get()); p && p->color.w >= kCovering)
        covers_.push_back(p->rect());
      else if (const auto* i = dynamic_cast<const vx::Image*>(c.get());
               i && i->picture.empty() && i->color.w >= kCovering)
        covers_.push_back(i->rect());
    }
    for (const vx::Transform* t : o.transform().children()) Collect(t->gameObject(), underCanvas);
  }

  json Texts() const {
    // The difference of two converted points is the scale alone, as any offset cancels out.
    const float pixelsPerUnit =
        vx::Canvas::CanvasToScreen({1.f, 0.f}, screen_).x - vx::Canvas::CanvasToScreen({0.f, 0.f}, screen_).x;
    json out = json::array();
    for (const Text& t : texts_) {
      // Skips the covers noted before the label: with three in all and coversBefore at 1, the
      // second and third are tested.
      const auto later = covers_.begin() + static_cast<std::ptrdiff_t>(t.coversBefore);
      if (std::any_of(later, covers_.end(), [&](const vx::CanvasRect& c) { return Inside(t.ink, c); }))
        continue;
      json text = {{"name", t.label->gameObject().name},
                   {"text", t.label->text},
                   {"rect", Fractions(t.ink, screen_)},
                   {"box", Fractions(t.label->rect(), screen_)},
                   {"height", t.size * pixelsPerUnit}};
      if (!t.label->textId.empty()) text["id"] = t.label->textId;
      out.push_back(std::move(text));
    }
    return out;
  }

 private:
  static constexpr float kCovering = 0.9f;
  struct Text {
    // Borrowed from the scene, so the texts must be read out before the scene changes.
    const vx::Label* label;
    vx::CanvasRect ink;
    float size;  // as drawn: shrunk when the text did not fit its box
    std::size_t coversBefore;  // fills drawn before it, which it lies over
  };
  const vx::Font& font_;
  vx::Vec2 screen_;
  std::vector<Text> texts_;
  std::vector<vx::CanvasRect> covers_;
};

}  // namespace

// The list gets an entry for each pressable button, but the two objects are keyed by name, so of
// several buttons with one name they hold the last one visited.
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
  TextWalk walk(font, screen);
  // Each root starts outside a canvas, so labels count only once the walk has met one.
  for (const vx::GameObject* root : s.scene().roots()) walk.Collect(*root, false);
  return {{"widgets", list}, {"at", at}, {"rects", rects}, {"texts", walk.Texts()}};
}

}  // namespace vexa
