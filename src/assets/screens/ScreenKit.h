#pragma once
// What every screen is laid out with: the anchors and colours of the 1080 x 1920 canvas, the
// builder of panels, labels, images and buttons, and the reach a finger needs.
#include <functional>
#include <string>

#include "game/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widget.h"

namespace vexa::assets::screens {

using vx::Vec2;
using vx::Vec4;

inline constexpr Vec2 kTop{0.5f, 1.f};
inline constexpr Vec2 kBottom{0.5f, 0.f};
inline constexpr Vec2 kCentre{0.5f, 0.5f};
inline constexpr Vec2 kLeft{0.f, 0.5f};
inline constexpr Vec2 kRight{1.f, 0.5f};
inline constexpr Vec2 kTopLeft{0.f, 1.f};
inline constexpr Vec2 kTopRight{1.f, 1.f};
inline constexpr Vec2 kBottomRight{1.f, 0.f};

inline constexpr Vec4 kWhite{1.f, 1.f, 1.f, 1.f};
inline constexpr Vec4 kInk{0.14f, 0.16f, 0.32f, 1.f};
inline constexpr Vec4 kInkSoft{0.42f, 0.45f, 0.6f, 1.f};
inline constexpr Vec4 kYellow{1.f, 0.86f, 0.2f, 1.f};
inline constexpr Vec4 kGreen{0.26f, 0.78f, 0.36f, 1.f};
inline constexpr Vec4 kPurple{0.6f, 0.36f, 0.95f, 1.f};
inline constexpr Vec4 kRed{0.92f, 0.3f, 0.32f, 1.f};
inline constexpr Vec4 kCard{0.99f, 0.99f, 1.f, 1.f};
inline constexpr Vec4 kPill{0.06f, 0.08f, 0.2f, 0.5f};
inline constexpr Vec4 kSlate{0.22f, 0.27f, 0.46f, 1.f};
// The shade behind a modal screen and the fade between screens.
inline constexpr Vec4 kShade{0.04f, 0.06f, 0.18f, 0.72f};
// The lighter band of a row on a card.
inline constexpr Vec4 kRowTint{0.93f, 0.95f, 1.f, 1.f};

// The smallest target a finger hits surely: 48 CSS px on a 360 px wide phone, with a little to spare.
inline constexpr float kMinTarget = 150.f;

// Grows a button's target to at least kMinTarget each way around its centre; its own picture keeps
// the size it had, so the look stays and only the reach grows.
void Reach(vx::Button& b);

// Runs a press handler on the live game; the screens never outlive their GameManager.
template <class F>
std::function<void()> Bind(F f) {
  return [f] {
    if (GameManager::Current) f(*GameManager::Current);
  };
}

// A string table's id: a label given one shows that entry in the player's language (written when
// the screens are built and again on every change of language).
struct Id {
  const char* id;
};

class Builder {
 public:
  explicit Builder(vx::Scene& s) : scene_(s) {}

  vx::GameObject& Object(vx::GameObject& parent, const std::string& name);
  // A panel stretched over its parent.
  vx::Panel& Panel(vx::GameObject& parent, const std::string& name, Vec4 color = Vec4(0.f));
  vx::Panel& Box(vx::GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Vec4 color,
                 float radius);
  vx::Label& Label(vx::GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                   std::string text, float fontSize = 60.f, Vec4 color = kWhite);
  vx::Label& Label(vx::GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Id text,
                   float fontSize = 60.f, Vec4 color = kWhite);
  vx::Image& Image(vx::GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                   std::string picture, Vec4 color = kWhite);
  // A round badge: a white rim round a coloured disc.
  vx::Image& Disc(vx::GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, float size, Vec4 color);
  // A button with its own image (the one tints apply to).
  vx::Button& Button(vx::GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                     std::function<void()> onClick, Vec4 color, float radius = 36.f);
  // A round icon button with a caption under it.
  vx::Button& IconButton(vx::GameObject& parent, const char* name, Vec2 anchor, Vec2 pos, const char* icon,
                         std::function<void()> onClick, Vec4 color);
  // A button covering the whole screen with no action: laid first on a modal screen, it takes the
  // presses that miss the screen's own buttons, so none reaches the road.
  void Blocker(vx::GameObject& panel);

  vx::Scene& scene() { return scene_; }

 private:
  vx::Scene& scene_;
};

}  // namespace vexa::assets::screens
