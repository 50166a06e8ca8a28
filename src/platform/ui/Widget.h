#pragma once
// Screen widgets: plain data on a 1080 x 1920 portrait canvas (origin bottom-left, y up, like the
// pointer). Drawing reads them; the game only sets text, tints, values and flags.
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/render/scene/Font.h"
#include "platform/render/scene/TextFit.h"
#include "platform/text/StringTable.h"

namespace vx {

inline constexpr float kUiCanvasWidth = 1080.f;
inline constexpr float kUiCanvasHeight = 1920.f;

struct CanvasRect {
  float x = 0, y = 0, w = 0, h = 0;  // bottom-left corner and size, canvas units
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

// A rectangle placed inside the nearest widget above it (the whole screen for a top widget).
// anchorMin/anchorMax pick a region of the parent (equal: a point); the rect is that region grown
// by sizeDelta, with its pivot at the region's pivot point moved by anchoredPosition.
class Widget : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.f};
  Vec2 sizeDelta{100.f, 100.f};

  // Anchored at a point of the parent, e.g. (0.5, 1) for top centre; pivot defaults to the anchor.
  Widget& Place(Vec2 anchor, Vec2 position, Vec2 size);
  Widget& Place(Vec2 anchor, Vec2 pivotPoint, Vec2 position, Vec2 size);
  // Covers the parent rect, inset by `margin` on every side.
  Widget& Stretch(float margin = 0.f);

  CanvasRect rect() const;
  // The rect this one is placed in.
  CanvasRect parentRect() const;

  // The widget's object, shown or hidden as a whole.
  void SetActive(bool on) { gameObject().SetActive(on); }
  bool activeSelf() const { return gameObject().activeSelf(); }
  bool activeInHierarchy() const { return gameObject().activeInHierarchy(); }
};

// A group of widgets shown and hidden together; optionally a filled backdrop.
class Panel : public Widget {
 public:
  Vec4 color{0.f, 0.f, 0.f, 0.f};
  float cornerRadius = 0.f;
};

// A picture, tinted; `picture` names it in the screens' picture set (empty: a plain fill).
class Image : public Widget {
 public:
  Vec4 color{1.f};
  std::string picture;
  float cornerRadius = 0.f;
};

// Text with rich-text tags ("<sprite=N>" draws inline picture N, see InlinePictures.h).
class Label : public Widget {
 public:
  std::string text;
  float fontSize = 60.f;  // line height, canvas units
  Vec4 color{1.f};
  TextAlign align = TextAlign::Center;
  TextVAlign valign = TextVAlign::Middle;
  bool richText = true;
  // A text too wide for the box shrinks, down to this floor (12 CSS px on a phone 360 wide);
  // with `wrap` it breaks into lines first, as many as the box holds.
  float minFontSize = 36.f;
  bool wrap = false;
  // The string table's entry the text is, with what fills its placeholders: automation reports the
  // id, and a change of language writes the text again (Relabel.h).
  std::string textId;
  std::vector<TextArg> textArgs;

  // The text and size as the screens draw it in its box.
  FittedText Fitted(const Font& font) const;
  // What the glyphs (and inline pictures) cover on the canvas as the screens draw them, which may
  // spill out of rect(); none for a text that draws nothing.
  std::optional<CanvasRect> InkRect(const Font& font) const;
};

// A bar whose filled part is `value` of its width.
class Slider : public Widget {
 public:
  float value() const { return value_; }
  void SetValue(float v);
  Vec4 fillColor{0.3f, 0.85f, 0.35f, 1.f};
  Vec4 backColor{0.f, 0.f, 0.f, 0.35f};

 private:
  float value_ = 0.f;
};

// Takes presses when interactable and visible; onClick runs when the press is released over it.
// A visible button that is not interactable takes them too when it has onRefused, which runs
// instead, so the game can say why nothing happened; without it such a press goes through.
class Button : public Widget {
 public:
  bool interactable = true;
  std::function<void()> onClick;
  std::function<void()> onRefused;

  bool pressed() const { return pressed_; }
  // The press handler, as a release over the button would run it.
  void Click() {
    if (onClick) onClick();
  }
  // Visible, enabled and interactable: able to take a press.
  bool Pressable() const { return interactable && isActiveAndEnabled(); }
  // Visible and not interactable, with something to say about it.
  bool Refuses() const { return !interactable && onRefused && isActiveAndEnabled(); }

 private:
  friend class Canvas;
  bool pressed_ = false;
};

}  // namespace vx
