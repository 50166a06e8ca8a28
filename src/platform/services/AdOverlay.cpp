#include "platform/services/AdOverlay.h"

#include <cmath>
#include <string>

#include "platform/services/AdNetwork.h"

namespace vx {

namespace {

constexpr Vec4 kShade{0.02f, 0.02f, 0.05f, 0.94f};
constexpr Vec4 kCard{0.97f, 0.97f, 0.94f, 1.f};
constexpr Vec4 kInk{0.12f, 0.12f, 0.16f, 1.f};
constexpr Vec4 kTag{1.f, 0.78f, 0.1f, 1.f};
constexpr Vec4 kStripe{0.86f, 0.86f, 0.8f, 1.f};

GameObject& Child(Scene& s, GameObject& parent, const char* name) { return s.CreateObject(name, &parent.transform()); }

// `textId` names its words in the string table; the host writes them in (Relabel.h).
Label& AddLabel(Scene& s, GameObject& parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size, const char* textId,
                float fontSize, Vec4 color) {
  auto& l = Child(s, parent, name).AddComponent<Label>();
  l.Place(anchor, pos, size);
  l.textId = textId;
  l.fontSize = fontSize;
  l.color = color;
  l.richText = false;
  return l;
}

Panel& AddBox(Scene& s, GameObject& parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size, Vec4 color,
              float radius) {
  auto& p = Child(s, parent, name).AddComponent<Panel>();
  p.Place(anchor, pos, size);
  p.color = color;
  p.cornerRadius = radius;
  return p;
}

// A button with no handler over the whole of its object: presses on it go nowhere else.
void SwallowPresses(GameObject& o) { o.AddComponent<Button>().Stretch(); }

// Sets a label to an entry of the table, filled in with the seconds left.
void Say(Label& l, const Localization& texts, const char* id, std::optional<long long> count = std::nullopt) {
  l.textId = id;
  l.textArgs.clear();
  if (count) l.textArgs.push_back(Count("count", *count));
  l.text = texts.Text(id, l.textArgs);
}

}  // namespace

AdOverlay& AdOverlay::Build(Scene& s, GameObject& canvasRoot, AdNetwork& net, const Localization& texts) {
  GameObject& root = Child(s, canvasRoot, "AdLayer");
  root.AddComponent<Panel>().Stretch();
  auto& self = root.AddComponent<AdOverlay>();
  self.network = &net;
  self.texts = &texts;

  // The banner strip along the bottom edge; built first, so a full-screen ad is drawn over it.
  Panel& strip = AddBox(s, root, "AdBanner", {0.5f, 0.f}, {0.f, 0.f}, {kUiCanvasWidth, kBannerHeight},
                        Vec4(0.98f, 0.98f, 0.95f, 1.f), 0.f);
  SwallowPresses(strip.gameObject());
  // The tag holds the word for an ad in any language ("РЕКЛАМА", "ANNUNCIO").
  AddBox(s, strip.gameObject(), "AdBannerTag", {0.f, 0.5f}, {140.f, 0.f}, {220.f, 56.f}, kTag, 12.f);
  AddLabel(s, strip.gameObject(), "AdBannerTagText", {0.f, 0.5f}, {140.f, 0.f}, {210.f, 56.f}, "ad.tag", 38.f, kInk);
  AddLabel(s, strip.gameObject(), "AdBannerText", {0.5f, 0.5f}, {120.f, 0.f}, {780.f, 80.f}, "ad.banner", 52.f,
           kInk);
  self.banner = &strip;
  strip.SetActive(false);

  // The full-screen ad: shade, a card that says plainly it is a sample, the countdown, the close.
  auto& shade = Child(s, root, "AdOverlay").AddComponent<Panel>();
  shade.Stretch();
  shade.color = kShade;
  SwallowPresses(shade.gameObject());
  self.overlay = &shade;
  GameObject& o = shade.gameObject();
  Panel& card = AddBox(s, o, "AdCard", {0.5f, 0.5f}, {0.f, -20.f}, {860.f, 1240.f}, kCard, 48.f);
  GameObject& c = card.gameObject();
  AddBox(s, c, "AdTag", {0.f, 1.f}, {150.f, -60.f}, {240.f, 64.f}, kTag, 16.f);
  AddLabel(s, c, "AdTagText", {0.f, 1.f}, {150.f, -60.f}, {230.f, 64.f}, "ad.tag", 44.f, kInk);
  // A striped "picture" so the card reads as an ad, not as a screen of the game.
  for (int i = 0; i < 5; ++i)
    AddBox(s, c, "AdStripe", {0.5f, 0.5f}, {0.f, 300.f - 70.f * static_cast<float>(i)}, {700.f, 44.f}, kStripe,
           22.f);
  self.title = &AddLabel(s, c, "AdTitle", {0.5f, 0.5f}, {0.f, -90.f}, {780.f, 100.f}, "ad.title", 84.f, kInk);
  AddLabel(s, c, "AdBody", {0.5f, 0.5f}, {0.f, -200.f}, {780.f, 70.f}, "ad.body", 44.f,
           kInk);
  AddLabel(s, c, "AdBody2", {0.5f, 0.5f}, {0.f, -260.f}, {780.f, 70.f}, "ad.body_more", 44.f, kInk);
  self.countdown = &AddLabel(s, o, "AdCountdown", {0.5f, 1.f}, {0.f, -120.f}, {900.f, 90.f}, "", 60.f, Vec4(1.f));
  auto& close = Child(s, o, kCloseButton);
  self.closeButton = &close.AddComponent<Button>();
  self.closeButton->Place({1.f, 1.f}, {1.f, 1.f}, {-40.f, -60.f}, {150.f, 150.f});
  auto& closeLook = close.AddComponent<Image>();
  closeLook.Stretch();
  closeLook.color = Vec4(1.f);
  closeLook.cornerRadius = 75.f;
  AddLabel(s, close, "AdCloseText", {0.5f, 0.5f}, {0.f, 0.f}, {150.f, 150.f}, "", 90.f, kInk).text = "X";
  self.closeButton->onClick = [&self] {
    if (self.network) self.network->Close();
  };
  o.SetActive(false);

  return self;
}

void AdOverlay::Update() {
  if (!network) return;
  network->Pump();
  Sync();
}

void AdOverlay::Sync() {
  const Ad* shown = network->showing();
  overlay->SetActive(shown != nullptr);
  if (shown) {
    const double left = network->secondsLeft();
    const bool rewarded = shown->kind() == AdKind::Rewarded;
    const int secs = static_cast<int>(std::ceil(left - 1e-6));
    if (left > 0.0) {
      Say(*countdown, *texts, rewarded ? "ad.reward_in" : "ad.ends_in", secs);
    } else if (rewarded && network->watchedToEnd()) {
      Say(*countdown, *texts, "ad.reward_earned");
    } else {
      countdown->text.clear();
      countdown->textId.clear();
    }
    closeButton->SetActive(left <= 0.0);
    Say(*title, *texts, rewarded ? "ad.video_title" : "ad.title");
  }
  const Ad* b = network->banner();
  bool strip = b && b->visible();
  for (const GameObject* o : hideOver_)
    if (o->activeInHierarchy()) strip = false;
  banner->SetActive(strip);
}

void AdOverlay::KeepClear(Widget& w) {
  // The panel loses the strip's height at the bottom, so nothing of the game hides under it.
  w.sizeDelta.y = -kBannerHeight;
  w.anchoredPosition.y = kBannerHeight * 0.5f;
}

}  // namespace vx
