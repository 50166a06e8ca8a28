/*
 * Draws the screens' pictures in code and hands them out by name. Picture is the way in: it looks
 * the name up in a cache and, on a miss, has Make choose the function that draws it. Most of these
 * functions queue outlined parts in a Shapes, flush them with Paint and then put highlights and
 * details straight on the painter, so anything painted directly has to come after the Paint it
 * should lie on. Costume portraits take their colours and accessories from the character looks of
 * the crowd. UsePictures makes Picture the source of a picture set.
 */
#include "assets/look/Pictures.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "assets/crowd/CrowdAssets.h"
#include "assets/look/Painter.h"
#include "platform/render/collect/PictureSet.h"
#include "platform/render/scene/CharacterRig.h"

namespace vexa::assets::look {

namespace {

using glm::vec2;
using glm::vec4;

constexpr vec4 kInk{0.12f, 0.13f, 0.28f, 1.f};  // outlines
constexpr vec4 kWhite{1.f, 1.f, 1.f, 1.f};
constexpr vec4 kGold{1.f, 0.8f, 0.22f, 1.f};
constexpr float kLine = 4.f;  // outline width in design units

vec4 Mix(vec4 a, vec4 b, float t) { return glm::mix(a, b, t); }
vec4 Alpha(vec4 c, float a) { return {c.x, c.y, c.z, a}; }

// Each shape painted twice: first grown in ink, later filled, so outlines sit behind everything.
struct Shapes {
  // The queued functions hold this object's address, so a Shapes must stay where it is until Paint
  // has run, and the painter must outlive it.
  explicit Shapes(Painter& painter) : p(painter) {}
  Painter& p;
  std::vector<std::function<void(float grow, bool ink)>> list;
  void Box(vec2 lo, vec2 hi, float r, vec4 c) {
    // The corner radius grows with the box, so the outline keeps an even width round the corners:
    // radius 5 with an outline of 4 gives 9.
    list.push_back([=, this](float g, bool ink) { p.RoundRect(lo - g, hi + g, r + g, ink ? kInk : c); });
  }
  void Disc(vec2 at, float r, vec4 c) {
    list.push_back([=, this](float g, bool ink) { p.Circle(at, r + g, ink ? kInk : c); });
  }
  void Oval(vec2 at, vec2 r, vec4 c) {
    list.push_back([=, this](float g, bool ink) { p.Ellipse(at, r + g, ink ? kInk : c); });
  }
  void Stroke(vec2 a, vec2 b, float w, vec4 c) {
    // The width spans both sides of the line, so it grows by twice the outline: 15 with an outline
    // of 4.5 gives 24.
    list.push_back([=, this](float g, bool ink) { p.Line(a, b, w + 2.f * g, ink ? kInk : c); });
  }
  void Poly(std::vector<vec2> pts, vec4 c) {
    // The points are copied into the queued function, since it runs after the caller's list may be
    // gone.
    list.push_back([=, this](float g, bool ink) { p.Polygon(pts, ink ? kInk : c, g); });
  }
  // Outlines of everything, then the fills in order.
  void Paint(float outline = kLine) {
    // With all the ink down first, fills cover the ink between touching parts and they share one
    // outer outline. The list is emptied so a second Paint adds only newer parts on top.
    for (auto& s : list) s(outline, true);
    for (auto& s : list) s(0.f, false);
    list.clear();
  }
};

vx::PixelImage Gift() {
  Painter p(160, 160);
  Shapes s{p};
  const vec4 red{0.96f, 0.3f, 0.38f, 1.f}, lid = Mix(red, kWhite, 0.2f), ribbon{1.f, 0.84f, 0.25f, 1.f};
  // The loops are queued before the lid, which then hides their lower edge.
  s.Oval({37.f, 22.f}, {13.f, 9.f}, ribbon);
  s.Oval({63.f, 22.f}, {13.f, 9.f}, ribbon);
  s.Box({18.f, 44.f}, {82.f, 90.f}, 5.f, red);
  s.Box({12.f, 30.f}, {88.f, 47.f}, 5.f, lid);
  s.Paint();
  // Painted after the flush, so the ribbon has no ink and runs unbroken over lid and box from 30
  // to 90.
  p.RoundRect({44.f, 30.f}, {56.f, 90.f}, 1.f, ribbon);
  p.Circle({50.f, 27.f}, 6.5f, Mix(ribbon, red, 0.25f));
  p.RoundRect({16.f, 32.f}, {84.f, 37.f}, 2.f, Alpha(kWhite, 0.35f));
  return p.Finish();
}

vx::PixelImage Lock() {
  Painter p(128, 128);
  Shapes s{p};
  // Shapes has no ring of its own, so the shackle is queued by hand, growing by 2 * g like a
  // stroke. It reaches down to 61.5, but the body, queued later, covers it from 42 on.
  s.list.push_back([&p](float g, bool ink) { p.Ring({50.f, 40.f}, 17.f, 9.f + 2.f * g, ink ? kInk : vec4(0.78f, 0.8f, 0.86f, 1.f)); });
  s.Box({22.f, 42.f}, {78.f, 90.f}, 9.f, kGold);
  s.Paint();
  p.RoundRect({26.f, 46.f}, {74.f, 56.f}, 4.f, Alpha(kWhite, 0.35f));
  p.Circle({50.f, 62.f}, 6.5f, kInk);
  p.Polygon({{46.f, 63.f}, {54.f, 63.f}, {56.f, 78.f}, {44.f, 78.f}}, kInk);
  return p.Finish();
}

vx::PixelImage Crate(vec4 wood) {
  Painter p(192, 192);
  const vec4 frame = wood, panel = Mix(wood, kWhite, 0.22f), dark = Mix(wood, kInk, 0.45f);
  // Nested boxes painted from the outside in, each leaving a rim of the one before: 4 units of
  // ink, 12 of frame, then 2 of dark edge round the panel.
  p.RoundRect({6.f, 6.f}, {94.f, 94.f}, 11.f, kInk);
  p.RoundRect({10.f, 10.f}, {90.f, 90.f}, 8.f, frame);
  p.RoundRect({22.f, 22.f}, {78.f, 78.f}, 3.f, dark);
  p.RoundRect({24.f, 24.f}, {76.f, 76.f}, 2.f, panel);
  p.Line({27.f, 73.f}, {73.f, 27.f}, 14.f, dark);
  // Being 4 narrower than the dark stroke below it, this leaves a shadow line of 2 on either side.
  // Its round ends reach 22 and 78, where the frame begins.
  p.Line({27.f, 73.f}, {73.f, 27.f}, 10.f, frame);
  for (vec2 c : {vec2(16.f, 16.f), vec2(84.f, 16.f), vec2(16.f, 84.f), vec2(84.f, 84.f)}) p.Circle(c, 2.5f, dark);
  p.RoundRect({14.f, 12.f}, {86.f, 17.f}, 2.f, Alpha(kWhite, 0.4f));
  return p.Finish();
}

vx::PixelImage BinIcon() {
  Painter p(128, 128);
  Shapes s{p};
  const vec4 green{0.24f, 0.7f, 0.5f, 1.f};
  s.Box({40.f, 12.f}, {60.f, 24.f}, 4.f, Mix(green, kInk, 0.3f));
  s.Poly({{25.f, 32.f}, {75.f, 32.f}, {69.f, 90.f}, {31.f, 90.f}}, green);
  // Queued last, so the lid overlaps both the handle's foot and the rim of the bin.
  s.Box({18.f, 22.f}, {82.f, 34.f}, 4.f, Mix(green, kInk, 0.2f));
  s.Paint();
  for (float x : {38.f, 50.f, 62.f}) p.Line({x, 42.f}, {x + (x - 50.f) * 0.08f, 80.f}, 4.f, Mix(green, kWhite, 0.3f));
  return p.Finish();
}

// A head and shoulders; `hat` and the rest drawn over it by the caller.
void Bust(Shapes& s, vec4 skin, vec4 shirt, vec4 sleeve) {
  // The shoulders run to 130, past the bottom of the 100 unit picture, so they are cut off there
  // without an outline. Everything here is only queued, and the head comes last so it covers the
  // top of the neck.
  s.Box({12.f, 80.f}, {88.f, 130.f}, 22.f, shirt);
  s.Box({12.f, 80.f}, {26.f, 130.f}, 10.f, sleeve);
  s.Box({74.f, 80.f}, {88.f, 130.f}, 10.f, sleeve);
  s.Box({42.f, 68.f}, {58.f, 84.f}, 3.f, skin);
  s.Box({28.f, 26.f}, {72.f, 74.f}, 13.f, skin);
}

// Paints at once instead of queueing, so the head must already have been flushed or its fill would
// cover the face.
void Face(Painter& p, bool angry = false) {
  p.RoundRect({37.f, 47.f}, {44.f, 56.f}, 2.5f, kInk);
  p.RoundRect({56.f, 47.f}, {63.f, 56.f}, 2.5f, kInk);
  if (angry) {
    // With y pointing down, the inner ends at 45 are lower than the outer ones at 41, which makes
    // a frown.
    p.Line({35.f, 41.f}, {46.f, 45.f}, 3.5f, kInk);
    p.Line({65.f, 41.f}, {54.f, 45.f}, 3.5f, kInk);
  }
  p.Line({45.f, 65.f}, {55.f, 65.f}, 3.f, Mix(kInk, vec4(0.9f, 0.4f, 0.4f, 1.f), 0.4f));
}

enum class Headwear { Hair, PoliceHat, Cap, Hat, Helmet };

// Only queues the parts, in spite of its name; the caller has to flush them with Paint.
void PaintHeadwear(Shapes& s, Headwear kind, vec4 hair, vec4 hat) {
  // Hair shows under every hat at the sides.
  s.Box({26.f, 20.f}, {74.f, 40.f}, 12.f, hair);
  s.Box({26.f, 26.f}, {32.f, 50.f}, 3.f, hair);
  s.Box({68.f, 26.f}, {74.f, 50.f}, 3.f, hair);
  const vec4 dark = Mix(hat, kInk, 0.35f);
  switch (kind) {
    case Headwear::Hair:
      break;
    case Headwear::PoliceHat:
      s.Box({22.f, 10.f}, {78.f, 32.f}, 8.f, hat);
      s.Box({24.f, 29.f}, {76.f, 37.f}, 2.f, dark);
      s.Oval({50.f, 38.f}, {27.f, 4.5f}, Mix(kInk, hat, 0.2f));
      s.Disc({50.f, 21.f}, 4.5f, kGold);
      break;
    case Headwear::Cap:
      s.Box({25.f, 12.f}, {75.f, 36.f}, 13.f, hat);
      // The peak is centred at 60, so it spans 36 to 84 and sticks out to one side.
      s.Oval({60.f, 36.f}, {24.f, 4.5f}, dark);
      break;
    case Headwear::Hat:
      // The brim is queued before the crown, so the crown stands in front of it.
      s.Oval({50.f, 31.f}, {36.f, 6.f}, dark);
      s.Box({31.f, 8.f}, {69.f, 31.f}, 6.f, hat);
      s.Box({31.f, 24.f}, {69.f, 29.f}, 1.f, dark);
      break;
    case Headwear::Helmet:
      s.Box({21.f, 10.f}, {79.f, 46.f}, 22.f, hat);
      s.Box({27.f, 38.f}, {73.f, 44.f}, 3.f, Mix(hat, kWhite, 0.35f));
      break;
  }
}

// Recognises headwear by the address of its mesh, so a look must use the shared mesh itself and
// not an equal copy. The first match wins. When the result is Hair, the colour may be that of some
// other accessory, which does no harm because PaintHeadwear leaves the hat colour out of that
// case.
Headwear HeadwearOf(const vx::CharacterLook& look, vec4& color) {
  namespace a = vx::accessories;
  for (const vx::Accessory& acc : look.accessories) {
    color = acc.color;
    if (acc.mesh == &a::PoliceHat()) return Headwear::PoliceHat;
    if (acc.mesh == &a::Cap()) return Headwear::Cap;
    if (acc.mesh == &a::Hat()) return Headwear::Hat;
    if (acc.mesh == &a::Helmet()) return Headwear::Helmet;
  }
  return Headwear::Hair;
}

bool Has(const vx::CharacterLook& look, const vx::Mesh& mesh) {
  for (const vx::Accessory& acc : look.accessories)
    if (acc.mesh == &mesh) return true;
  return false;
}

// Works in layers: body and straps are flushed first, then beard and face go on directly, then a
// second flush lays hair and hat over the forehead, and glasses come last.
vx::PixelImage Portrait(const vx::CharacterLook& look) {
  using vx::PaletteSlot;
  Painter p(160, 160);
  Shapes s{p};
  // Starts as the hair colour for looks without accessories, where HeadwearOf leaves it untouched.
  vec4 hatColor = look[PaletteSlot::Hair];
  const Headwear kind = HeadwearOf(look, hatColor);
  Bust(s, look[PaletteSlot::Skin], look[PaletteSlot::Shirt], look[PaletteSlot::Sleeve]);
  if (Has(look, vx::accessories::Backpack())) {
    s.Box({22.f, 82.f}, {30.f, 130.f}, 3.f, vec4(0.3f, 0.25f, 0.2f, 1.f));
    s.Box({70.f, 82.f}, {78.f, 130.f}, 3.f, vec4(0.3f, 0.25f, 0.2f, 1.f));
  }
  s.Paint();
  // The beard covers 56 to 80 and the mouth lies at 65, so the beard has to be painted before the
  // face.
  if (Has(look, vx::accessories::Beard()))
    p.Polygon({{29.f, 56.f}, {71.f, 56.f}, {66.f, 74.f}, {50.f, 80.f}, {34.f, 74.f}}, look[PaletteSlot::Hair]);
  Face(p);
  PaintHeadwear(s, kind, look[PaletteSlot::Hair], hatColor);
  s.Paint(3.f);
  if (Has(look, vx::accessories::Glasses())) {
    // The rims are centred on the eyes, which span 37 to 44 and 56 to 63; the bridge runs between
    // the two rims.
    p.Ring({40.5f, 51.f}, 7.f, 3.f, kInk);
    p.Ring({59.5f, 51.f}, 7.f, 3.f, kInk);
    p.Line({47.f, 50.f}, {53.f, 50.f}, 2.5f, kInk);
  }
  return p.Finish();
}

vx::PixelImage PoliceIcon() { return Portrait(CostumeLook(Costume::Police)); }

vx::PixelImage EnemyIcon() {
  Painter p(160, 160);
  Shapes s{p};
  const vec4 skin{0.93f, 0.72f, 0.56f, 1.f}, red{0.78f, 0.14f, 0.12f, 1.f};
  Bust(s, skin, red, Mix(red, kInk, 0.4f));
  s.Paint();
  Face(p, true);
  // Painted over the finished face: it starts at 58, just below the eyes, and hides the mouth.
  p.Polygon({{28.f, 58.f}, {72.f, 58.f}, {72.f, 70.f}, {50.f, 76.f}, {28.f, 70.f}}, Mix(red, kInk, 0.2f));
  PaintHeadwear(s, Headwear::Cap, vec4(0.1f, 0.1f, 0.1f, 1.f), vec4(0.14f, 0.14f, 0.16f, 1.f));
  s.Paint(3.f);
  return p.Finish();
}

vx::PixelImage Badge() {
  Painter p(128, 128);
  Shapes s{p};
  s.Box({6.f, 18.f}, {94.f, 82.f}, 16.f, vec4(1.f, 0.55f, 0.12f, 1.f));
  s.Paint();
  // Growing the triangle by 2 also rounds its corners.
  p.Polygon({{40.f, 34.f}, {66.f, 50.f}, {40.f, 66.f}}, kWhite, 2.f);
  return p.Finish();
}

vx::PixelImage Video() {
  Painter p(128, 128);
  Shapes s{p};
  s.Box({8.f, 24.f}, {70.f, 76.f}, 10.f, kWhite);
  // The lens starts at 66, inside the body that ends at 70, so the two white fills join without a
  // line.
  s.Poly({{66.f, 44.f}, {92.f, 28.f}, {92.f, 72.f}, {66.f, 56.f}}, kWhite);
  s.Paint();
  return p.Finish();
}

// A ribbon with folded tails, white and greys so the image colour tints it.
vx::PixelImage Banner() {
  Painter p(600, 120, 500.f, 100.f);
  const vec4 tail{0.72f, 0.72f, 0.72f, 1.f}, fold{0.5f, 0.5f, 0.5f, 1.f};
  for (float side : {-1.f, 1.f}) {
    // Measures from the left edge for side -1 and from the right for side 1, so one set of points
    // draws both tails: x(70) is 70, then 430.
    auto x = [side](float v) { return 250.f + side * (250.f - v); };
    p.Polygon({{x(0.f), 30.f}, {x(70.f), 30.f}, {x(70.f), 96.f}, {x(0.f), 96.f}, {x(20.f), 63.f}}, kInk, 3.f);
    p.Polygon({{x(0.f), 30.f}, {x(70.f), 30.f}, {x(70.f), 96.f}, {x(0.f), 96.f}, {x(20.f), 63.f}}, tail);
    // A darker triangle just below the main band, whose fill ends at 84, so the tail seems to fold
    // behind it.
    p.Polygon({{x(40.f), 84.f}, {x(70.f), 84.f}, {x(70.f), 96.f}}, fold);
  }
  p.RoundRect({37.f, 5.f}, {463.f, 87.f}, 10.f, kInk);
  p.RoundRect({40.f, 8.f}, {460.f, 84.f}, 8.f, kWhite);
  p.RoundRect({40.f, 54.f}, {460.f, 84.f}, 8.f, vec4(0.86f, 0.86f, 0.86f, 1.f));
  p.RoundRect({52.f, 13.f}, {448.f, 22.f}, 4.f, vec4(1.f, 1.f, 1.f, 0.5f));
  return p.Finish();
}

// Bright scraps thrown about, thicker at the sides so the title in the middle stays clear.
vx::PixelImage Confetti() {
  Painter p(540, 250, 216.f, 100.f);
  const vec4 colours[] = {{1.f, 0.3f, 0.35f, 1.f}, {1.f, 0.82f, 0.2f, 1.f}, {0.3f, 0.75f, 1.f, 1.f},
                          {0.45f, 0.9f, 0.4f, 1.f}, {0.75f, 0.45f, 1.f, 1.f}, {1.f, 0.55f, 0.15f, 1.f}};
  uint32_t state = 12345u;  // its own sequence: the look must not draw from the game's generator
  auto next = [&state] {
    // Unsigned overflow wraps round, which the sequence relies on. The fixed start value gives the
    // same picture every time.
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly, so the result can be 0 but never reaches 1.
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < 70; ++i) {
    float x = next() * 216.f;
    const float y = next() * 100.f;
    // A scrap in the title's area moves 50 sideways, which always clears the 60 to 156 span: 107
    // goes to 57, and 108 to 158.
    if (x > 60.f && x < 156.f && y > 25.f && y < 78.f) x = x < 108.f ? x - 50.f : x + 50.f;
    const vec4 c = colours[i % 6];
    // Every scrap draws from the same sequence, so adding, dropping or reordering a call to next()
    // changes all the scraps after it.
    const float a = next() * 6.283f, len = 2.f + next() * 3.f, wid = 1.f + next() * 1.2f;
    if (i % 4 == 0) {
      p.Circle({x, y}, 1.2f + next(), c);
    } else {
      // Two half-axes at right angles; the corners below go round in order, so the rectangle does
      // not cross itself.
      const vec2 u{std::cos(a) * len, std::sin(a) * len}, v{-std::sin(a) * wid, std::cos(a) * wid};
      const vec2 o{x, y};
      p.Polygon({o - u - v, o + u - v, o + u + v, o - u + v}, c);
    }
  }
  return p.Finish();
}

vx::PixelImage Hand() {
  Painter p(200, 200);
  Shapes s{p};
  const vec4 glove = kWhite, cuff{0.55f, 0.78f, 1.f, 1.f};
  s.Box({33.f, 4.f}, {51.f, 62.f}, 9.f, glove);            // the pointing finger
  s.Box({49.f, 36.f}, {63.f, 62.f}, 7.f, glove);
  s.Box({60.f, 40.f}, {74.f, 64.f}, 7.f, glove);
  s.Box({70.f, 46.f}, {82.f, 68.f}, 6.f, glove);
  s.Stroke({36.f, 72.f}, {20.f, 54.f}, 15.f, glove);        // thumb
  s.Box({28.f, 50.f}, {82.f, 92.f}, 16.f, glove);           // palm
  s.Box({34.f, 86.f}, {76.f, 99.f}, 4.f, cuff);
  s.Paint(4.5f);
  // Neighbouring fingers overlap and their fills hide the ink between them, so short faint strokes
  // mark the creases.
  p.Line({52.f, 60.f}, {52.f, 66.f}, 2.f, Alpha(kInk, 0.35f));
  p.Line({63.f, 62.f}, {63.f, 68.f}, 2.f, Alpha(kInk, 0.35f));
  return p.Finish();
}

// The tutorial's pointer, two frames: the finger raised, then pressing with a ring round the tip.
vx::PixelImage TapHand(bool pressing) {
  Painter p(200, 200);
  Shapes s{p};
  const vec4 glove = kWhite, cuff{0.55f, 0.78f, 1.f, 1.f};
  // Pressing moves the fingertip from 4 down to 10, while the cuff and the palm's lower edge stay
  // put, so the hand squashes instead of sliding.
  const float dy = pressing ? 6.f : 0.f;
  if (pressing) {
    // The rings go on before the hand is flushed, so the finger lies in front of them.
    p.Ring({42.f, 12.f}, 11.f, 3.5f, Alpha(kGold, 0.95f));
    p.Ring({42.f, 12.f}, 17.f, 2.5f, Alpha(kGold, 0.55f));
  }
  s.Box({33.f, 4.f + dy}, {51.f, 62.f + dy}, 9.f, glove);
  s.Box({49.f, 36.f + dy}, {63.f, 62.f + dy}, 7.f, glove);
  s.Box({60.f, 40.f + dy}, {74.f, 64.f + dy}, 7.f, glove);
  s.Box({70.f, 46.f + dy}, {82.f, 68.f + dy}, 6.f, glove);
  s.Stroke({36.f, 72.f + dy}, {20.f, 54.f + dy}, 15.f, glove);
  s.Box({28.f, 50.f + dy}, {82.f, 92.f}, 16.f, glove);
  s.Box({34.f, 86.f}, {76.f, 99.f}, 4.f, cuff);
  s.Paint(4.5f);
  return p.Finish();
}

vx::PixelImage PauseIcon() {
  Painter p(128, 128);
  Shapes s{p};
  s.Box({28.f, 22.f}, {44.f, 78.f}, 5.f, kWhite);
  s.Box({56.f, 22.f}, {72.f, 78.f}, 5.f, kWhite);
  s.Paint();
  return p.Finish();
}

vx::PixelImage GearIcon() {
  Painter p(128, 128);
  Shapes s{p};
  std::vector<vec2> teeth;
  for (int i = 0; i < 16; ++i) {  // eight teeth: outer and inner points alternate
    // Steps of 22.5 degrees: point 0 lies at (88, 50) on the outer radius, point 1 at about (77.7,
    // 61.5) on the inner one.
    const float a = static_cast<float>(i) * 3.14159265f / 8.f;
    const float r = i % 2 == 0 ? 38.f : 30.f;
    teeth.push_back({50.f + r * std::cos(a), 50.f + r * std::sin(a)});
  }
  s.Poly(teeth, kWhite);
  s.Paint();
  // Painting can only add colour, so the hub is a dark disc and not a hole.
  p.Circle({50.f, 50.f}, 12.f, vec4(0.22f, 0.27f, 0.46f, 1.f));
  return p.Finish();
}

vx::PixelImage PowerIcon() {
  Painter p(160, 160);
  Shapes s{p};
  const vec4 brass{1.f, 0.76f, 0.26f, 1.f}, tip{0.95f, 0.48f, 0.2f, 1.f};
  for (float dx : {-17.f, 17.f}) {
    const float k = 0.8f;
    // Scales a cartridge drawn round x = 50 to 0.8 and shifts it to its side: for dx = -17, at(38,
    // 42) becomes (23.4, 43.6).
    auto at = [&](float x, float y) { return vec2(50.f + dx + (x - 50.f) * k, 18.f + (y - 10.f) * k); };
    s.Poly({at(38.f, 42.f), at(40.f, 28.f), at(44.f, 18.f), at(50.f, 10.f), at(56.f, 18.f), at(60.f, 28.f),
            at(62.f, 42.f)},
           tip);
    s.Box(at(38.f, 40.f), at(62.f, 84.f), 2.f, brass);
    s.Box(at(35.f, 80.f), at(65.f, 90.f), 2.f, Mix(brass, kInk, 0.25f));
  }
  // Flushed after both cartridges are queued, so neither one's outline is drawn over the other's
  // fill.
  s.Paint();
  for (float dx : {-17.f, 17.f}) p.RoundRect({50.f + dx - 6.f, 46.f}, {50.f + dx - 2.f, 76.f}, 2.f, Alpha(kWhite, 0.5f));
  return p.Finish();
}

vx::PixelImage HeartIcon() {
  Painter p(160, 160);
  Shapes s{p};
  const vec4 red{0.97f, 0.27f, 0.38f, 1.f};
  // Two discs and a triangle in one colour merge into a heart, as the ink between them is covered
  // by the fills.
  s.Disc({34.f, 38.f}, 19.f, red);
  s.Disc({66.f, 38.f}, 19.f, red);
  s.Poly({{16.f, 44.f}, {84.f, 44.f}, {50.f, 86.f}}, red);
  s.Paint();
  p.Circle({34.f, 38.f}, 19.f, red);
  p.Circle({66.f, 38.f}, 19.f, red);
  p.Ellipse({30.f, 33.f}, {7.f, 5.f}, Alpha(kWhite, 0.55f));
  return p.Finish();
}

vx::PixelImage BoltIcon() {
  Painter p(160, 160);
  Shapes s{p};
  s.Poly({{58.f, 6.f}, {22.f, 56.f}, {46.f, 56.f}, {38.f, 94.f}, {78.f, 40.f}, {54.f, 40.f}}, vec4(1.f, 0.85f, 0.2f, 1.f));
  s.Paint();
  return p.Finish();
}

vx::PixelImage ShirtIcon() {
  Painter p(160, 160);
  Shapes s{p};
  s.Poly({{22.f, 18.f}, {40.f, 12.f}, {50.f, 20.f}, {60.f, 12.f}, {78.f, 18.f}, {94.f, 38.f}, {80.f, 50.f},
          {72.f, 42.f}, {72.f, 88.f}, {28.f, 88.f}, {28.f, 42.f}, {20.f, 50.f}, {6.f, 38.f}},
         kWhite);
  s.Paint();
  // Follows the shirt's own neckline through (40, 12), (50, 20) and (60, 12), then returns 4
  // higher in the middle to form the collar.
  p.Polygon({{40.f, 12.f}, {50.f, 20.f}, {60.f, 12.f}, {56.f, 12.f}, {50.f, 16.f}, {44.f, 12.f}}, kInk);
  p.Circle({50.f, 50.f}, 8.f, vec4(1.f, 0.82f, 0.25f, 1.f));
  return p.Finish();
}

// A double-headed arrow across: drag sideways.
vx::PixelImage Swipe() {
  // Here one design unit is one pixel, so the outline of 5 below is 5 pixels wide.
  Painter p(500, 110, 500.f, 110.f);
  Shapes s{p};
  // The shaft ends at 70 and 430, inside the arrowheads whose bases lie at 80 and 420, so no gap
  // or ink line shows at the joints.
  s.Stroke({70.f, 55.f}, {430.f, 55.f}, 18.f, kWhite);
  s.Poly({{12.f, 55.f}, {80.f, 14.f}, {80.f, 96.f}}, kWhite);
  s.Poly({{488.f, 55.f}, {420.f, 14.f}, {420.f, 96.f}}, kWhite);
  s.Paint(5.f);
  return p.Finish();
}

// Draws the picture afresh at each call and returns null for a name it does not know; Picture does
// the caching.
std::shared_ptr<const vx::PixelImage> Make(std::string_view name) {
  auto share = [](vx::PixelImage img) { return std::make_shared<const vx::PixelImage>(std::move(img)); };
  if (name == "gift") return share(Gift());
  if (name == "lock") return share(Lock());
  if (name == "purple_box") return share(Crate({0.55f, 0.3f, 0.95f, 1.f}));
  if (name == "box") return share(Crate({0.9f, 0.6f, 0.3f, 1.f}));
  if (name == "bin") return share(BinIcon());
  if (name == "police") return share(PoliceIcon());
  if (name == "enemy") return share(EnemyIcon());
  if (name == "free_ad_badge") return share(Badge());
  if (name == "video") return share(Video());
  // Both results share one picture in white and greys, left for the image's colour to tint.
  if (name == "banner_win" || name == "banner_lose") return share(Banner());
  if (name == "confetti") return share(Confetti());
  if (name == "hand") return share(Hand());
  if (name == "tap_up") return share(TapHand(false));
  if (name == "pause") return share(PauseIcon());
  if (name == "gear") return share(GearIcon());
  if (name == "tap_down") return share(TapHand(true));
  if (name == "swipe") return share(Swipe());
  if (name == "icon_power") return share(PowerIcon());
  if (name == "icon_health") return share(HeartIcon());
  if (name == "icon_firerate") return share(BoltIcon());
  if (name == "shop") return share(ShirtIcon());
  if (name.rfind("costume_", 0) == 0) {
    // The text after the eight-character prefix is copied because atoi needs a terminated string.
    // "costume_7" gives 7; text that is not a number gives 0, which the range check turns away
    // before the cast.
    const int id = std::atoi(std::string(name.substr(8)).c_str());
    if (id >= 1 && id <= 22) return share(Portrait(CostumeLook(static_cast<Costume>(id))));
  }
  return nullptr;
}

}  // namespace

// The lock is held while a picture is drawn, so two threads never draw the same one, but others
// wait meanwhile. Make must not call back into Picture, since this mutex cannot be locked twice by
// one thread. The cache keeps pictures until the program ends.
std::shared_ptr<const vx::PixelImage> Picture(std::string_view name) {
  static std::mutex lock;
  static std::map<std::string, std::shared_ptr<const vx::PixelImage>, std::less<>> made;
  std::lock_guard<std::mutex> hold(lock);
  auto it = made.find(name);
  // A null result is stored too, so an unknown name goes through Make only once.
  if (it == made.end()) it = made.emplace(std::string(name), Make(name)).first;
  return it->second;
}

void UsePictures(vx::PictureSet& set) { set.SetSource(&Picture); }

}  // namespace vexa::assets::look
