/*
 * Makes the widgets that the screen layouts are put together from. Builder hangs each new object
 * under the parent it is given, and the richer pieces are built from the simpler ones: IconButton
 * calls Button and Image, and Disc is two Images. References come back so that a layout can still
 * adjust the widget. Reach works on a finished button and reads its size and pivot, so both must
 * be final by then.
 */
#include "assets/screens/ScreenKit.h"

#include <utility>

namespace vexa::assets::screens {

void Reach(vx::Button& b) {
  // Only a shortfall is added: a 130 x 130 button grows by 20 x 20, a 210 x 96 one by 0 x 54. A
  // side already at kMinTarget or more is left alone, so a second call changes nothing.
  const Vec2 grow = glm::max(Vec2(kMinTarget) - b.sizeDelta, Vec2(0.f));
  // Size grows about the pivot, so an off-centre pivot needs this shift to hold the centre still;
  // with a centred pivot it is zero.
  b.anchoredPosition -= (Vec2(0.5f) - b.pivot) * grow;
  b.sizeDelta += grow;
  // Button's image is stretched and would grow with the target; taking the growth off again keeps
  // the look.
  if (auto* img = b.gameObject().GetComponent<vx::Image>()) img->sizeDelta -= grow;
}

vx::GameObject& Builder::Object(vx::GameObject& parent, const std::string& name) {
  return scene_.CreateObject(name, &parent.transform());
}

vx::Panel& Builder::Panel(vx::GameObject& parent, const std::string& name, Vec4 color) {
  auto& p = Object(parent, name).AddComponent<vx::Panel>();
  p.Stretch();
  p.color = color;
  return p;
}

vx::Panel& Builder::Box(vx::GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                        Vec4 color, float radius) {
  auto& p = Object(parent, name).AddComponent<vx::Panel>();
  p.Place(anchor, pos, size);
  p.color = color;
  p.cornerRadius = radius;
  return p;
}

vx::Label& Builder::Label(vx::GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                          std::string text, float fontSize, Vec4 color) {
  auto& l = Object(parent, name).AddComponent<vx::Label>();
  l.Place(anchor, pos, size);
  l.text = std::move(text);
  l.fontSize = fontSize;
  l.color = color;
  return l;
}

vx::Label& Builder::Label(vx::GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Id text,
                          float fontSize, Vec4 color) {
  vx::Label& l = Label(parent, name, anchor, pos, size, std::string(), fontSize, color);
  l.textId = text.id;
  return l;
}

vx::Image& Builder::Image(vx::GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                          std::string picture, Vec4 color) {
  auto& i = Object(parent, name).AddComponent<vx::Image>();
  i.Place(anchor, pos, size);
  i.picture = std::move(picture);
  i.color = color;
  return i;
}

vx::Image& Builder::Disc(vx::GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, float size,
                         Vec4 color) {
  // The rim is made first so that it lies under the disc. A size of 112 gives a 126 rim, 7 showing
  // all round. The caller gets the disc alone, so hiding or moving that leaves the rim where it
  // was.
  vx::Image& rim = Image(parent, name + "Rim", anchor, pos, {size + 14.f, size + 14.f}, "", kWhite);
  rim.cornerRadius = (size + 14.f) * 0.5f;
  vx::Image& disc = Image(parent, name, anchor, pos, {size, size}, "", color);
  disc.cornerRadius = size * 0.5f;
  return disc;
}

vx::Button& Builder::Button(vx::GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                            std::function<void()> onClick, Vec4 color, float radius) {
  vx::GameObject& o = Object(parent, name);
  auto& b = o.AddComponent<vx::Button>();
  b.Place(anchor, pos, size);
  b.onClick = std::move(onClick);
  auto& img = o.AddComponent<vx::Image>();
  img.Stretch();
  img.color = color;
  img.cornerRadius = radius;
  return b;
}

vx::Button& Builder::IconButton(vx::GameObject& parent, const char* name, Vec2 anchor, Vec2 pos, const char* icon,
                                std::function<void()> onClick, Vec4 color) {
  // A radius of 65, half the side, makes the button round. The icon goes on a child object, so
  // looking up the button's own Image still finds the coloured circle.
  vx::Button& btn = Button(parent, name, anchor, pos, {130.f, 130.f}, std::move(onClick), color, 65.f);
  Image(btn.gameObject(), "Icon", kCentre, {0.f, 0.f}, {92.f, 92.f}, icon);
  return btn;
}

void Builder::Blocker(vx::GameObject& panel) {
  vx::GameObject& o = Object(panel, "Blocker");
  o.AddComponent<vx::Button>().Stretch();
}

}  // namespace vexa::assets::screens
